/*
 * Fills an item record for a library call and owns the strings on both sides of it. Each text
 * field has an input string made here and a slot the record points to; a setter puts the input in
 * the slot, and the library may put its own string there. A slot that differs from its input
 * therefore holds a library string, which take reads, releases and replaces with the input.
 */
#include "IndexRecord_p.h"

IndexRecord::IndexRecord(std::uint8_t operation)
{
    record.operation = operation;
}

IndexRecord::~IndexRecord()
{
    // Releases library strings that were never taken; take leaves the inputs alone, so they are
    // released separately.
    takeName();
    takePath();
    IDXStringRelease(nameInput);
    IDXStringRelease(pathInput);
}

IDXStringRef IndexRecord::make(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return IDXStringCreate(bytes.constData(), std::size_t(bytes.size()));
}

void IndexRecord::setName(const QString& text)
{
    IDXStringRelease(nameInput);
    nameInput = make(text);
    nameSlot = nameInput;
    record.name = &nameSlot;
    record.valid |= kIDXValidName;
}

void IndexRecord::setPath(const QString& text)
{
    IDXStringRelease(pathInput);
    pathInput = make(text);
    pathSlot = pathInput;
    record.path = &pathSlot;
    record.valid |= kIDXValidPath;
}

void IndexRecord::setIndex(std::int32_t code)
{
    record.index = code;
    record.valid |= kIDXValidIndex;
}

void IndexRecord::setAttribute(std::uint8_t attribute)
{
    record.attribute = attribute;
    record.valid |= kIDXValidAttribute;
}

void IndexRecord::want(std::uint32_t bits)
{
    // Marks fields as outputs; a text field also needs its pointer, or the library has nowhere to
    // store the string.
    record.valid |= bits;
    if (bits & kIDXValidName)
        record.name = &nameSlot;
    if (bits & kIDXValidPath)
        record.path = &pathSlot;
}

QString IndexRecord::take(IDXStringRef& slot, IDXStringRef input)
{
    if (!slot || slot == input)
        return {};
    const QString text = QString::fromUtf8(IDXStringGetUTF8(slot), qsizetype(IDXStringGetLength(slot)));
    IDXStringRelease(slot);
    slot = input;
    return text;
}

QString IndexRecord::takeName()
{
    return take(nameSlot, nameInput);
}

QString IndexRecord::takePath()
{
    return take(pathSlot, pathInput);
}
