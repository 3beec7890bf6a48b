/*
 * Wraps SANE's C interface in a counted runtime and a device object that owns its handle and finds
 * options by name. A SaneRuntime has to be ready before a device is opened and has to outlive it,
 * because the last one to go calls sane_exit. The value getters and setters look the option up
 * afresh, check its type and capability bits, and only then exchange data with the backend.
 * Numbers travel as doubles and are converted to and from SANE words at this boundary.
 */
#include "SaneDevice_p.h"

#include "PlatenryLog_p.h"

#include <QByteArray>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {
// Guards runtimeUsers and stays locked across sane_init and sane_exit, so one thread cannot start
// SANE while another is still shutting it down.
std::mutex runtimeMutex;
int runtimeUsers = 0;

// SANE's reader threads end in pthread_exit and are stopped by asynchronous
// cancellation, often while they are ending. The first unwind of a thread in
// a process makes glibc load its unwinder under the loader's locks; a cancel
// landing then kills the thread with those locks held, and the next thread
// start (the next page's reader) waits for ever. One thread that ends the
// same way before any backend starts a reader takes that first step where
// nothing can cancel it.
void loadThreadUnwinderOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_t thread {};
        // The join makes sure the thread's unwind is over before the caller goes on to sane_init.
        // If the thread cannot be created, the step is skipped and not tried again.
        if (pthread_create(&thread, nullptr, [](void*) -> void* { pthread_exit(nullptr); }, nullptr) == 0)
            pthread_join(thread, nullptr);
    });
}

// Booleans count as numeric because SANE passes them as a word too, which lets them share
// numberValue() and setNumber().
bool isNumeric(const SANE_Option_Descriptor* d)
{
    return d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED || d->type == SANE_TYPE_BOOL;
}

// Fixed-point words carry 16 fractional bits: 98304 becomes 1.5, while an INT word of 300 simply
// becomes 300.0.
double fromWord(const SANE_Option_Descriptor* d, SANE_Word word)
{
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
}

SANE_Word toWord(const SANE_Option_Descriptor* d, double value)
{
    if (d->type == SANE_TYPE_FIXED)
        return SANE_FIX(value);
    if (d->type == SANE_TYPE_BOOL)
        return value != 0 ? SANE_TRUE : SANE_FALSE;
    // Rounds instead of truncating, so 299.6 is sent as 300 and not 299.
    return static_cast<SANE_Word>(std::lround(value));
}

SaneOptionInfo::Unit unitOf(SANE_Unit unit)
{
    switch (unit) {
    case SANE_UNIT_PIXEL: return SaneOptionInfo::Unit::Pixel;
    case SANE_UNIT_BIT: return SaneOptionInfo::Unit::Bit;
    case SANE_UNIT_MM: return SaneOptionInfo::Unit::Millimetre;
    case SANE_UNIT_DPI: return SaneOptionInfo::Unit::Dpi;
    case SANE_UNIT_PERCENT: return SaneOptionInfo::Unit::Percent;
    case SANE_UNIT_MICROSECOND: return SaneOptionInfo::Unit::Microsecond;
    default: return SaneOptionInfo::Unit::None;
    }
}

SaneOptionInfo::Type typeOf(SANE_Value_Type type)
{
    switch (type) {
    case SANE_TYPE_BOOL: return SaneOptionInfo::Type::Bool;
    case SANE_TYPE_FIXED: return SaneOptionInfo::Type::Fixed;
    case SANE_TYPE_STRING: return SaneOptionInfo::Type::String;
    case SANE_TYPE_BUTTON: return SaneOptionInfo::Type::Button;
    case SANE_TYPE_GROUP: return SaneOptionInfo::Type::Group;
    default: return SaneOptionInfo::Type::Int;
    }
}
} // namespace

SaneRuntime::SaneRuntime()
{
    loadThreadUnwinderOnce();
    std::scoped_lock lock(runtimeMutex);
    // Only the first user initialises SANE. When that fails, the count stays at 0 and ready stays
    // false, so the next SaneRuntime tries again.
    if (runtimeUsers == 0) {
        SANE_Int version = 0;
        const SANE_Status status = sane_init(&version, nullptr);
        if (status != SANE_STATUS_GOOD) {
            qCWarning(lcPlatenry) << "sane_init failed:" << sane_strstatus(status);
            return;
        }
    }
    ++runtimeUsers;
    ready = true;
}

SaneRuntime::~SaneRuntime()
{
    // An object whose sane_init failed was never counted, so it must not lower the count.
    if (!ready)
        return;
    std::scoped_lock lock(runtimeMutex);
    if (--runtimeUsers == 0)
        sane_exit();
}

std::unique_ptr<SaneDevice> SaneDevice::open(const QString& name, SANE_Status* status)
{
    SANE_Handle handle = nullptr;
    const QByteArray utf8 = name.toUtf8();
    *status = sane_open(utf8.constData(), &handle);
    // Success without a handle is turned into SANE_STATUS_INVAL, so a null result never comes with
    // a good status.
    if (*status != SANE_STATUS_GOOD || !handle) {
        if (*status == SANE_STATUS_GOOD)
            *status = SANE_STATUS_INVAL;
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique here. open() passes on only
    // non-null handles, and the destructor relies on that.
    return std::unique_ptr<SaneDevice>(new SaneDevice(name, handle));
}

SaneDevice::SaneDevice(QString name, SANE_Handle handle) : deviceName(std::move(name)), handle(handle) {}

SaneDevice::~SaneDevice()
{
    sane_close(handle);
}

// Index 0 is SANE's own option count and -1 is indexOf()'s "not found". Both give nullptr, so
// callers can chain the two calls and test just the pointer.
const SANE_Option_Descriptor* SaneDevice::descriptor(int index) const
{
    return index > 0 ? sane_get_option_descriptor(handle, index) : nullptr;
}

// Walks the descriptors from 1 until SANE returns null. The first match wins, and options without
// a name are passed over.
int SaneDevice::indexOf(const QString& option) const
{
    const QByteArray wanted = option.toUtf8();
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (!d)
            return -1;
        if (d->name && wanted == d->name)
            return i;
    }
}

bool SaneDevice::hasOption(const QString& option) const
{
    return indexOf(option) > 0;
}

bool SaneDevice::isActive(const QString& option) const
{
    const auto* d = descriptor(indexOf(option));
    return d && SANE_OPTION_IS_ACTIVE(d->cap);
}

QStringList SaneDevice::stringChoices(const QString& option) const
{
    QStringList list;
    const auto* d = descriptor(indexOf(option));
    if (d && d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
        // The string list carries no count; a null pointer ends it.
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
            list.append(QString::fromUtf8(*s));
    }
    return list;
}

QList<double> SaneDevice::numberChoices(const QString& option) const
{
    QList<double> list;
    const auto* d = descriptor(indexOf(option));
    if (d && d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        // Element 0 of a word list is the number of values after it: {3, 75, 150, 300} yields 75,
        // 150 and 300.
        const SANE_Word count = d->constraint.word_list[0];
        for (SANE_Word i = 1; i <= count; ++i)
            list.append(fromWord(d, d->constraint.word_list[i]));
    }
    return list;
}

std::optional<std::pair<double, double>> SaneDevice::numberRange(const QString& option) const
{
    const auto* d = descriptor(indexOf(option));
    if (!d || !isNumeric(d))
        return std::nullopt;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range)
        return std::make_pair(fromWord(d, d->constraint.range->min), fromWord(d, d->constraint.range->max));
    const QList<double> list = numberChoices(option);
    if (list.isEmpty())
        return std::nullopt;
    // The list need not be sorted, so both ends are searched for: 300, 75, 150 gives the range 75
    // to 300.
    const auto [low, high] = std::minmax_element(list.begin(), list.end());
    return std::make_pair(*low, *high);
}

std::optional<QString> SaneDevice::stringValue(const QString& option) const
{
    const int index = indexOf(option);
    const auto* d = descriptor(index);
    if (!d || d->type != SANE_TYPE_STRING || d->size <= 0 || !SANE_OPTION_IS_ACTIVE(d->cap))
        return std::nullopt;
    // One byte more than the option's size keeps the text terminated even if the backend fills all
    // of d->size.
    std::vector<char> buffer(static_cast<std::size_t>(d->size) + 1, '\0');
    if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return QString::fromUtf8(buffer.data());
}

std::optional<double> SaneDevice::numberValue(const QString& option) const
{
    const int index = indexOf(option);
    const auto* d = descriptor(index);
    if (!d || !isNumeric(d) || !SANE_OPTION_IS_ACTIVE(d->cap))
        return std::nullopt;
    // d->size is in bytes, and the backend may fill all of it, so an array option needs the whole
    // buffer although only its first value is returned. A size of 12 gives 3 words; the minimum of
    // 1 keeps value[0] valid.
    const std::size_t words = std::max<std::size_t>(1, static_cast<std::size_t>(d->size) / sizeof(SANE_Word));
    std::vector<SANE_Word> value(words, 0);
    if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    return fromWord(d, value[0]);
}

bool SaneDevice::setString(const QString& option, const QString& value)
{
    const int index = indexOf(option);
    const auto* d = descriptor(index);
    if (!d || d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap))
        return false;
    QByteArray text = value.toUtf8();
    // The size includes the terminating zero and counts UTF-8 bytes, not characters: an option of
    // size 8 takes at most 7 bytes. Longer text is refused, not cut.
    if (text.size() >= d->size)
        return false;
    // Pads with zeros to the full option size, since the backend may read that much and may also
    // write the value it really used back into the buffer.
    text.resize(d->size, '\0');
    const SANE_Status status = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, text.data(), nullptr);
    if (status != SANE_STATUS_GOOD)
        qCWarning(lcPlatenry) << "option" << option << "refused" << value << sane_strstatus(status);
    return status == SANE_STATUS_GOOD;
}

bool SaneDevice::setNumber(const QString& option, double value)
{
    const int index = indexOf(option);
    const auto* d = descriptor(index);
    if (!d || !isNumeric(d) || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap))
        return false;
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const QList<double> list = numberChoices(option);
        if (!list.isEmpty()) {
            // Takes the entry closest to the request: for 75, 150, 300 a request of 200 has
            // distances 125, 50 and 100 and becomes 150. On a tie, such as 225, the earlier entry
            // wins.
            value = *std::min_element(list.begin(), list.end(), [value](double a, double b) {
                return std::abs(a - value) < std::abs(b - value);
            });
        }
    } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        // A request outside the range moves to its nearer end: 600 in a range of 75 to 300 becomes
        // 300. The range's step is not applied here.
        value = std::clamp(value, fromWord(d, d->constraint.range->min), fromWord(d, d->constraint.range->max));
    }
    const std::size_t words = std::max<std::size_t>(1, static_cast<std::size_t>(d->size) / sizeof(SANE_Word));
    // Every element of an array option gets the same value.
    std::vector<SANE_Word> data(words, toWord(d, value));
    const SANE_Status status = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, data.data(), nullptr);
    if (status != SANE_STATUS_GOOD)
        qCWarning(lcPlatenry) << "option" << option << "refused" << value << sane_strstatus(status);
    // A good status does not prove that the exact value was taken: a backend may round it, and the
    // info word that would say so is not requested. Read the option back where the real value
    // matters.
    return status == SANE_STATUS_GOOD;
}

QList<SaneOptionInfo> SaneDevice::describe() const
{
    QList<SaneOptionInfo> list;
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (!d)
            break;
        SaneOptionInfo info;
        info.name = QString::fromUtf8(d->name ? d->name : "");
        info.title = QString::fromUtf8(d->title ? d->title : "");
        info.description = QString::fromUtf8(d->desc ? d->desc : "");
        info.type = typeOf(d->type);
        info.unit = unitOf(d->unit);
        info.settable = SANE_OPTION_IS_SETTABLE(d->cap);
        // An option that software can read but not set is taken as a sensor.
        info.sensor = (d->cap & SANE_CAP_SOFT_DETECT) && !info.settable;
        info.active = SANE_OPTION_IS_ACTIVE(d->cap);
        info.advanced = (d->cap & SANE_CAP_ADVANCED) != 0;
        // An array of 1024 bytes counts as 256 values of 4 bytes each. Types that are not numeric
        // keep the default of 1.
        if (isNumeric(d))
            info.valueCount = std::max(1, static_cast<int>(d->size / static_cast<SANE_Int>(sizeof(SANE_Word))));
        if (d->type == SANE_TYPE_STRING) {
            for (const QString& choice : stringChoices(info.name))
                info.choices.append(choice);
            // An inactive or unreadable option yields no value here, which leaves info.value an
            // invalid QVariant.
            if (const auto value = stringValue(info.name))
                info.value = *value;
        } else if (isNumeric(d)) {
            // The choices get the variant type that the current value gets below, double for FIXED
            // and int otherwise, so that the two can be compared directly.
            for (const double choice : numberChoices(info.name))
                info.choices.append(d->type == SANE_TYPE_FIXED ? QVariant(choice) : QVariant(qRound(choice)));
            if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
                info.minimum = fromWord(d, d->constraint.range->min);
                info.maximum = fromWord(d, d->constraint.range->max);
                info.quantum = fromWord(d, d->constraint.range->quant);
            }
            if (const auto value = numberValue(info.name)) {
                if (d->type == SANE_TYPE_BOOL)
                    info.value = *value != 0;
                else if (d->type == SANE_TYPE_FIXED)
                    info.value = *value;
                else
                    info.value = qRound(*value);
            }
        }
        list.append(info);
    }
    return list;
}

// Picks the setter by the option's own type, not by the type held in the variant. Buttons and
// groups fall through to setNumber(), which refuses them as not numeric.
bool SaneDevice::setFromVariant(const QString& option, const QVariant& value)
{
    const auto* d = descriptor(indexOf(option));
    if (!d)
        return false;
    if (d->type == SANE_TYPE_STRING)
        return setString(option, value.toString());
    if (d->type == SANE_TYPE_BOOL)
        return setNumber(option, value.toBool() ? 1 : 0);
    return setNumber(option, value.toDouble());
}

SANE_Status SaneDevice::start()
{
    return sane_start(handle);
}

SANE_Status SaneDevice::parameters(SANE_Parameters* out)
{
    return sane_get_parameters(handle, out);
}

// May deliver fewer bytes than maxLength, so callers go by *length and keep reading until the
// status is no longer good.
SANE_Status SaneDevice::read(SANE_Byte* buffer, SANE_Int maxLength, SANE_Int* length)
{
    return sane_read(handle, buffer, maxLength, length);
}

// SANE expects this call after a scan that ran to its end as well, not just to break one off.
void SaneDevice::cancel()
{
    sane_cancel(handle);
}
