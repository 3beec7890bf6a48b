/*
 * Keeps growable bytes and text in heap blocks and moves bytes through one stream interface,
 * backed by a stdio file, by memory or by a wrapper that centres an image on a blank canvas. A
 * stream is first created with its target or storage, then opened with a mode that decides whether
 * reads and writes work. Block sizes are rounded up to a step and must fit 32 bits. CopyStream
 * opens both ends itself, passes the data through one temporary buffer and closes both. The canvas
 * wrapper borrows its target stream, and a memory stream can borrow its block.
 */
#include "SeekKit.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- CResizeBuffer

CResizeBuffer::CResizeBuffer(std::uint32_t step)
    : m_step(step == 0 ? 1024 : step)
{
}

CResizeBuffer::~CResizeBuffer()
{
    std::free(m_data);
}

// Moves to a fresh zeroed block when the present one is too small. With keep false the old bytes
// are dropped but m_size stays, so the caller sets the size itself, as SetData does.
bool CResizeBuffer::Reserve(std::uint64_t needed, bool keep)
{
    if (needed <= m_capacity)
        return true;
    if (m_step == 0)
        return false;   // released: never filled again
    // Rounds up to whole steps: with a step of 1024, 1025 bytes needed give 2048.
    const std::uint64_t capacity = (needed + m_step - 1) / m_step * m_step;
    // Checked in 64 bits before the cast below, which therefore loses nothing.
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        return false;
    auto* block = static_cast<std::uint8_t*>(std::calloc(capacity, 1));
    if (!block)
        return false;
    if (keep && m_data)
        std::memcpy(block, m_data, m_size);
    std::free(m_data);
    m_data = block;
    m_capacity = static_cast<std::uint32_t>(capacity);
    return true;
}

bool CResizeBuffer::AddData(const void* bytes, std::uint32_t n)
{
    return InsertData(m_size, bytes, n);
}

// Position may equal the size, which appends. The bytes must lie outside this buffer, because
// Reserve may free the block they would point into.
bool CResizeBuffer::InsertData(std::uint32_t position, const void* bytes, std::uint32_t n)
{
    if (position > m_size || (n > 0 && !bytes))
        return false;
    if (!Reserve(std::uint64_t(m_size) + n, true))
        return false;
    // An empty insert ends here because m_data may still be null.
    if (n == 0)
        return true;
    // The tail moves up first, and its old and new places may overlap: inserting 2 bytes at 1 in
    // "abcd" moves "bcd" to 3 and fills 1 and 2.
    std::memmove(m_data + position + n, m_data + position, m_size - position);
    std::memcpy(m_data + position, bytes, n);
    m_size += n;
    return true;
}

bool CResizeBuffer::SetData(const void* bytes, std::uint32_t n)
{
    if (n > 0 && !bytes)
        return false;
    if (n > m_capacity) {
        // The old content isn't carried over, and with the size at zero a failed Reserve leaves an
        // empty buffer instead of stale bytes.
        m_size = 0;
        if (!Reserve(n, false))
            return false;
    }
    if (n > 0)
        std::memmove(m_data, bytes, n);
    m_size = n;
    return true;
}

// An empty buffer gives null even if it holds a block; the string's conversion to text relies on
// this.
std::uint8_t* CResizeBuffer::GetData(std::uint32_t* size) const
{
    if (size)
        *size = m_size;
    return m_size ? m_data : nullptr;
}

void CResizeBuffer::Release()
{
    std::free(m_data);
    m_data = nullptr;
    // The zero step marks the buffer as finished: Reserve refuses to allocate from here on.
    m_size = m_capacity = m_step = 0;
}

// ---- CStringBuffer

CStringBuffer::CStringBuffer() = default;

CStringBuffer::CStringBuffer(const char* text)
{
    SetString(text);
}

CStringBuffer::CStringBuffer(const CStringBuffer& other)
{
    SetString(other);
}

CStringBuffer& CStringBuffer::operator=(const CStringBuffer& other)
{
    // SetString resets the buffer before it copies, so assigning a string to itself would read
    // from what was just reset.
    if (this != &other)
        SetString(other);
    return *this;
}

CStringBuffer& CStringBuffer::operator=(const char* text)
{
    SetString(text);
    return *this;
}

CStringBuffer& CStringBuffer::operator+=(const char* text)
{
    if (!text)
        return *this;
    // Without stored bytes there is no closing zero to insert before, so SetString builds the
    // string with one.
    if (m_buffer.GetDataSize() == 0) {
        SetString(text);
        return *this;
    }
    const std::size_t n = std::strlen(text);
    // The text goes in front of the closing zero, which moves up with the tail: "ab" takes 3
    // bytes, so the insert is at 2. A text that would push the size past 32 bits is left out.
    if (n <= std::numeric_limits<std::uint32_t>::max() - m_buffer.GetDataSize())
        m_buffer.InsertData(m_buffer.GetDataSize() - 1, text, static_cast<std::uint32_t>(n));
    return *this;
}

// A negative length means the text is measured up to its zero; a null text gives an empty string.
bool CStringBuffer::SetString(const char* text, std::int32_t length)
{
    const std::size_t n = !text ? 0 : length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    // The largest 32-bit size is refused too, since the closing zero needs one more byte.
    if (n >= std::numeric_limits<std::uint32_t>::max())
        return false;
    m_buffer.Reset();
    if (n > 0 && !m_buffer.AddData(text, static_cast<std::uint32_t>(n)))
        return false;
    const char zero = 0;
    return m_buffer.AddData(&zero, 1);
}

// Gives a readable empty text when no bytes are stored, so callers don't get null.
CStringBuffer::operator const char*() const
{
    const auto* data = m_buffer.GetData();
    return data ? reinterpret_cast<const char*>(data) : "";
}

// The stored size counts the closing zero: "abc" takes 4 bytes and gives 3.
std::uint32_t CStringBuffer::GetLength() const
{
    const std::uint32_t size = m_buffer.GetDataSize();
    return size ? size - 1 : 0;
}

void CStringBuffer::Reset()
{
    SetString("", 0);
}

// Unlike Reset, this ends the string's use: the buffer's step is zero afterwards and SetString
// fails.
void CStringBuffer::Release()
{
    m_buffer.Release();
}

// ---- CIOStream

CIOStream::~CIOStream() = default;
// The base operations fail or give zero, so a stream overrides just what it supports.
bool CIOStream::Open(std::uint16_t) { return false; }
bool CIOStream::Close() { return false; }
bool CIOStream::Read(void*, std::uint32_t, std::uint32_t* count)
{
    // The count is cleared even on failure, so a caller that reads it finds no stale number.
    if (count)
        *count = 0;
    return false;
}
bool CIOStream::Write(const void*, std::uint32_t, std::uint32_t* count)
{
    if (count)
        *count = 0;
    return false;
}
bool CIOStream::Seek(std::int64_t, std::uint16_t) { return false; }
std::int64_t CIOStream::Tell() { return 0; }
std::int64_t CIOStream::GetSize() { return 0; }
void CIOStream::Release() { }

bool CIOStream::Progress(std::uint8_t percentage)
{
    // Mode 0 reports nothing and lets the work go on. Mode 1 calls back once 100 is reached, so 40
    // returns true without a call. Mode 2 passes each percentage on. Without a callback, a report
    // due in mode 1 or 2 returns false.
    switch (m_progressMode) {
    case 0:
        return true;
    case 1:
        if (percentage < 100)
            return true;
        return m_progress ? m_progress(100) : false;
    case 2:
        return m_progress ? m_progress(percentage) : false;
    default:
        return false;
    }
}

// ---- CFileStream

CFileStream::~CFileStream()
{
    CFileStream::Release();
}

// Only keeps a copy of the path; the file itself isn't touched until Open.
bool CFileStream::CreateFileStream(const char* path, std::uint16_t progressMode, ProgressFn progress)
{
    Release();
    if (!path || !*path)
        return false;
    m_path = strdup(path);
    m_progressMode = progressMode;
    m_progress = progress;
    return m_path != nullptr;
}

bool CFileStream::Open(std::uint16_t mode)
{
    Close();
    if (!m_path)
        return false;
    int flags = 0;
    const char* fmode = nullptr;
    switch (mode) {
    case kRead: flags = O_RDONLY; fmode = "rb"; break;
    // Writing creates the file or empties it, while read-write needs a file that exists and keeps
    // its content.
    case kWrite: flags = O_WRONLY | O_CREAT | O_TRUNC; fmode = "wb"; break;
    case kReadWrite: flags = O_RDWR; fmode = "r+b"; break;
    default: return false;
    }
    // Without O_NONBLOCK, opening a named pipe could wait for its other end. The check below turns
    // away what isn't a regular file, and the flag is then removed again.
    const int fd = ::open(m_path, flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_file = ::fdopen(fd, fmode);
    // Once fdopen succeeds, fclose closes the descriptor too; only on failure must it be closed by
    // hand.
    if (!m_file) {
        ::close(fd);
        return false;
    }
    m_openMode = mode;
    return true;
}

bool CFileStream::Close()
{
    if (m_file) {
        // fclose writes out what stdio still holds, so a false here can be the first sign of a
        // failed write. The handle is gone either way and must not be used again.
        const bool ok = std::fclose(m_file) == 0;
        m_file = nullptr;
        m_openMode = 0;
        return ok;
    }
    return true;
}

bool CFileStream::Read(void* buffer, std::uint32_t length, std::uint32_t* count)
{
    std::size_t n = 0;
    if (m_file && (m_openMode & kRead) && buffer)
        n = std::fread(buffer, 1, length, m_file);
    if (count)
        *count = static_cast<std::uint32_t>(n);
    // A short read is a failure here, though count still tells what arrived: 100 bytes asked with
    // 40 left give false and 40. CMemStream::Read returns true in that case.
    return m_file && n == length;
}

bool CFileStream::Write(const void* buffer, std::uint32_t length, std::uint32_t* count)
{
    std::size_t n = 0;
    if (m_file && (m_openMode & kWrite) && buffer)
        n = std::fwrite(buffer, 1, length, m_file);
    if (count)
        *count = static_cast<std::uint32_t>(n);
    return m_file && n == length;
}

bool CFileStream::Seek(std::int64_t offset, std::uint16_t origin)
{
    if (!m_file)
        return false;
    int whence = SEEK_SET;
    std::int64_t base = 0;
    switch (origin) {
    case kFromStart: whence = SEEK_SET; break;
    case kFromCurrent: whence = SEEK_CUR; base = Tell(); break;
    case kFromEnd: whence = SEEK_END; base = GetSize(); break;
    default: return false;
    }
    // All origins become one absolute position, so a target before the start is refused and the
    // file can be extended before the move.
    const std::int64_t target = base + offset;
    if (target < 0)
        return false;
    // A writer at size 10 that seeks to 50 gets a file of 50 bytes, the new ones zero. A reader's
    // file is left as it is.
    if ((m_openMode & kWrite) && target > GetSize()) {
        // Writers extend the file with zeros up to the target first.
        if (std::fflush(m_file) != 0 || ::ftruncate(::fileno(m_file), target) != 0)
            return false;
    }
    (void)whence;
    return ::fseeko(m_file, target, SEEK_SET) == 0;
}

std::int64_t CFileStream::Tell()
{
    return m_file ? ::ftello(m_file) : 0;
}

std::int64_t CFileStream::GetSize()
{
    if (!m_file)
        return 0;
    // Bytes still in stdio's buffer are unknown to fstat, so they are written out first.
    std::fflush(m_file);
    struct stat st {};
    return ::fstat(::fileno(m_file), &st) == 0 ? st.st_size : 0;
}

void CFileStream::Release()
{
    Close();
    std::free(m_path);
    m_path = nullptr;
}

// ---- CMemStream

CMemStream::~CMemStream()
{
    CMemStream::Release();
}

bool CMemStream::CreateMemStream(std::uint32_t capacity, std::uint32_t step, std::uint16_t progressMode, ProgressFn progress)
{
    Release();
    // Grow and ReMakeBuffer divide by the step.
    if (step == 0)
        return false;
    m_step = step;
    m_progressMode = progressMode;
    m_progress = progress;
    // A capacity of zero puts the allocation off until the first write or seek needs room.
    return capacity == 0 || Grow(capacity);
}

bool CMemStream::Grow(std::uint64_t needed)
{
    // An attached block belongs to the caller and can't be reallocated, so only what already fits
    // is granted.
    if (m_attached)
        return needed <= m_capacity;
    if (needed <= m_capacity)
        return true;
    const std::uint64_t capacity = (needed + m_step - 1) / m_step * m_step;
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        return false;
    auto* block = static_cast<std::uint8_t*>(std::realloc(m_memory, capacity));
    if (!block)
        return false;
    // realloc leaves the added bytes undefined; they are cleared so that a seek past the data
    // doesn't expose them.
    std::memset(block + m_capacity, 0, capacity - m_capacity);
    m_memory = block;
    m_capacity = static_cast<std::uint32_t>(capacity);
    return true;
}

// Borrows the block: the caller keeps it alive while the stream uses it and frees it afterwards.
// Its whole length counts as data at once.
bool CMemStream::Attach(void* bytes, std::uint32_t length)
{
    Release();
    if (!bytes)
        return false;
    m_memory = static_cast<std::uint8_t*>(bytes);
    m_attached = true;
    m_capacity = m_dataSize = length;
    return true;
}

bool CMemStream::ReMakeBuffer(std::uint32_t size)
{
    if (m_attached || m_step == 0)
        return false;
    const std::uint64_t capacity = (std::uint64_t(size) + m_step - 1) / m_step * m_step;
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        return false;
    // Size zero frees the block here, since what realloc does with a size of zero differs between
    // systems.
    if (capacity == 0) {
        ReleaseBuffer();
        return true;
    }
    auto* block = static_cast<std::uint8_t*>(std::realloc(m_memory, capacity));
    if (!block)
        return false;
    // Only a larger block has new bytes to clear; when shrinking, the unsigned difference would
    // wrap.
    if (capacity > m_capacity)
        std::memset(block + m_capacity, 0, capacity - m_capacity);
    m_memory = block;
    m_capacity = static_cast<std::uint32_t>(capacity);
    // Shrinking can cut data: with a step of 1024, a size of 1500 gives 2048, and 3000 bytes of
    // data lose their end. The position is pulled back likewise.
    m_dataSize = std::min(m_dataSize, m_capacity);
    m_position = std::min(m_position, m_capacity);
    return true;
}

bool CMemStream::Open(std::uint16_t mode)
{
    if (mode < kRead || mode > kReadWrite)
        return false;
    m_openMode = mode;
    m_open = true;
    m_position = 0;
    // Opening for writing forgets the old data but keeps its block for reuse.
    if (mode == kWrite)
        m_dataSize = 0;
    return true;
}

// The memory survives closing, so what was written can be read after another Open.
bool CMemStream::Close()
{
    m_open = false;
    m_openMode = 0;
    return true;
}

bool CMemStream::Read(void* buffer, std::uint32_t length, std::uint32_t* count)
{
    std::uint32_t n = 0;
    if (m_open && (m_openMode & kRead) && buffer && m_position < m_dataSize) {
        n = std::min(length, m_dataSize - m_position);
        std::memcpy(buffer, m_memory + m_position, n);
        m_position += n;
    }
    if (count)
        *count = n;
    return n > 0;
}

bool CMemStream::Write(const void* buffer, std::uint32_t length, std::uint32_t* count)
{
    std::uint32_t n = 0;
    bool whole = false;
    if (m_open && (m_openMode & kWrite) && buffer) {
        // Added in 64 bits, so a position near the 32-bit limit doesn't wrap and Grow can refuse
        // it.
        const std::uint64_t end = std::uint64_t(m_position) + length;
        if (m_attached) {
            // An attached block takes what fits: capacity 10, position 8 and 5 bytes to write
            // store 2 and return false. Owned memory grows for the whole piece or takes none.
            n = m_position < m_capacity ? std::min(length, m_capacity - m_position) : 0;
            whole = n == length;
        } else if (Grow(end)) {
            n = length;
            whole = true;
        }
        if (n > 0) {
            std::memcpy(m_memory + m_position, buffer, n);
            m_position += n;
            m_dataSize = std::max(m_dataSize, m_position);
        }
    }
    if (count)
        *count = n;
    return whole;
}

bool CMemStream::Seek(std::int64_t offset, std::uint16_t origin)
{
    std::int64_t base = 0;
    switch (origin) {
    case kFromStart: base = 0; break;
    case kFromCurrent: base = m_position; break;
    case kFromEnd: base = m_dataSize; break;
    default: return false;
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > std::numeric_limits<std::uint32_t>::max())
        return false;
    // A writer on owned memory may go past its data, which then grows up to the target. Readers
    // and attached blocks stay within the data: with 10 bytes stored, a seek to 50 fails.
    if (!m_attached && (m_openMode & kWrite)) {
        if (!Grow(static_cast<std::uint64_t>(target)))
            return false;
        m_dataSize = std::max<std::uint32_t>(m_dataSize, static_cast<std::uint32_t>(target));
    } else if (target > m_dataSize) {
        return false;
    }
    m_position = static_cast<std::uint32_t>(target);
    return true;
}

// Leaves the step alone, so a stream with its own memory can allocate again after ReMakeBuffer(0).
void CMemStream::ReleaseBuffer()
{
    if (!m_attached)
        std::free(m_memory);
    m_memory = nullptr;
    m_attached = false;
    m_capacity = m_dataSize = m_position = 0;
}

void CMemStream::Release()
{
    Close();
    ReleaseBuffer();
}

// ---- CBlankStream

CBlankStream::~CBlankStream()
{
    CBlankStream::Release();
}

// Places an image of width by height, three bytes a pixel, in the middle of a larger canvas. The
// target is only borrowed and must outlive its use here.
bool CBlankStream::CreateBlankStream(CIOStream* target, std::uint32_t width, std::uint32_t height,
    std::uint32_t canvasWidth, std::uint32_t canvasHeight)
{
    Release();
    // The width limit keeps three bytes a pixel below 2^28, so the row size can't overflow.
    if (!target || canvasWidth < width || canvasHeight < height || canvasWidth > (1u << 28) / 3)
        return false;
    m_rowBytes = canvasWidth * 3;
    // calloc may return null for zero bytes, which would look like a failure, so at least one is
    // asked for.
    m_row = static_cast<std::uint8_t*>(std::calloc(m_rowBytes ? m_rowBytes : 1, 1));
    if (!m_row)
        return false;
    m_target = target;
    // An odd rest goes to the bottom and the right: 8 rows on a canvas of 11 get 1 above and 2
    // below.
    m_top = (canvasHeight - height) / 2;
    m_bottom = canvasHeight - height - m_top;
    m_leftBytes = (canvasWidth - width) / 2 * 3;
    m_sourceRowBytes = width * 3;
    m_sourceRows = height;
    return true;
}

bool CBlankStream::Open(std::uint16_t mode)
{
    return m_target && m_target->Open(mode);
}

bool CBlankStream::WriteBlankRows(std::uint32_t rows)
{
    // Clears the shared row buffer, so this may run only while no partly filled row waits in it.
    std::memset(m_row, 0, m_rowBytes);
    for (std::uint32_t i = 0; i < rows; ++i) {
        if (!m_target->Write(m_row, m_rowBytes, nullptr))
            return false;
    }
    return true;
}

bool CBlankStream::WriteRow()
{
    const bool ok = m_target->Write(m_row, m_rowBytes, nullptr);
    // Clearing the row keeps both margins blank and pads a last row that comes in short.
    std::memset(m_row, 0, m_rowBytes);
    m_pending = 0;
    ++m_rowsWritten;
    return ok;
}

bool CBlankStream::Write(const void* buffer, std::uint32_t length, std::uint32_t* count)
{
    if (count)
        *count = 0;
    if (!m_target || (!buffer && length))
        return false;
    // The top margin goes out with the first write, not at Open.
    if (!m_started) {
        m_started = true;
        if (!WriteBlankRows(m_top))
            return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::uint32_t used = 0;
    // Pieces needn't match rows: at 6 bytes a row, a write of 10 sends one row and leaves 4
    // pending for the next call. Bytes beyond the last source row aren't taken, and the result is
    // then false.
    while (used < length && m_rowsWritten < m_sourceRows) {
        const std::uint32_t n = std::min(length - used, m_sourceRowBytes - m_pending);
        std::memcpy(m_row + m_leftBytes + m_pending, bytes + used, n);
        m_pending += n;
        used += n;
        if (m_pending == m_sourceRowBytes && !WriteRow())
            return false;
    }
    if (count)
        *count = used;
    // The bottom margin follows as soon as the last source row is out; the flag keeps later calls
    // from adding it again.
    if (m_rowsWritten == m_sourceRows && !m_finished) {
        m_finished = true;
        if (!WriteBlankRows(m_bottom))
            return false;
    }
    return used == length;
}

bool CBlankStream::Close()
{
    if (!m_target)
        return false;
    bool ok = true;
    // An unfinished row is sent with blanks for its missing pixels.
    if (m_pending > 0)
        ok = WriteRow();
    // The target's Close stands first, so it runs even when the last row failed.
    return m_target->Close() && ok;
}

void CBlankStream::Release()
{
    std::free(m_row);
    m_row = nullptr;
    // The target is only forgotten, neither closed nor freed.
    m_target = nullptr;
    m_pending = m_rowsWritten = 0;
    m_started = m_finished = false;
}

// ---- CopyStream

bool CopyStream(CIOStream* destination, CIOStream* source, std::uint32_t pieceSize)
{
    // A piece size of zero would keep the loop from advancing.
    if (!destination || !source || pieceSize == 0)
        return false;
    if (!source->Open(CIOStream::kRead))
        return false;
    if (!destination->Open(CIOStream::kWrite)) {
        source->Close();
        return false;
    }
    const std::int64_t size = source->GetSize();
    // The buffer is no larger than the source, so 1000 bytes with pieces of 65536 take 1000; an
    // empty source still asks malloc for one byte.
    const std::uint32_t piece = static_cast<std::uint32_t>(std::min<std::int64_t>(pieceSize, std::max<std::int64_t>(size, 1)));
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(piece));
    bool ok = buffer != nullptr;
    std::int64_t left = size;
    while (ok && left > 0) {
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::int64_t>(piece, left));
        std::uint32_t got = 0;
        // The size was taken once at the start, so a source that gives less than that fails the
        // copy. What was already written stays in the destination.
        ok = source->Read(buffer, n, &got) && got == n && destination->Write(buffer, n, nullptr);
        left -= n;
    }
    std::free(buffer);
    // A buffered write may fail only on closing, so the destination's Close counts towards the
    // result.
    const bool closed = destination->Close();
    source->Close();
    return ok && closed;
}
