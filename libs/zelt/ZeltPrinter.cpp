/*
 * Maps a printer model number to the name of its correction table file by searching a fixed table
 * from front to back. The two lookups return 1 on success and 0 for a null argument or an unlisted
 * model, and they fill the caller's buffer without being told its size. The path lookup goes
 * through the support check, so both agree on which models are known.
 */
#include "ZeltManagerWrapper.h"

#include <cstring>

// Printer models that have an external correction table file. The model
// identifiers are this library's own; several models share one file.
namespace {

#pragma pack(push, 1)
struct ExtSupportPrinter {
    std::uint32_t model;
    char file[64];
};
#pragma pack(pop)
static_assert(sizeof(ExtSupportPrinter) == 68);

// The closing row with model 0 ends the search in find, so new models go before it and the count
// asserted below grows with them. The unused bytes of each name are zero, which keeps a copied
// name terminated.
constexpr ExtSupportPrinter kPrinters[] = {
    {0x5A100001, "VIVUV001.DAT"}, {0x5A100002, "VIVUV001.DAT"}, {0x5A100003, "VIVUV001.DAT"},
    {0x5A100004, "VIVUV001.DAT"}, {0x5A100005, "VIVUV001.DAT"}, {0x5A100006, "VIVUV002.DAT"},
    {0x5A100007, "VIVUV002.DAT"}, {0x5A100008, "VIVUV002.DAT"}, {0x5A100009, "VIVUV002.DAT"},
    {0x5A10000A, "VIVUV002.DAT"}, {0x5A10000B, "VIVUV003.DAT"}, {0x5A10000C, "VIVUV003.DAT"},
    {0x5A10000D, "VIVUV003.DAT"}, {0x5A10000E, "VIVUV003.DAT"}, {0x5A10000F, "VIVUV003.DAT"},
    {0x5A100010, "VIVUV004.DAT"}, {0x5A100011, "VIVUV004.DAT"}, {0x5A100012, "VIVUV004.DAT"},
    {0x5A100013, "VIVUV004.DAT"}, {0x5A100014, "VIVUV004.DAT"}, {0x5A100015, "VIVUV005.DAT"},
    {0x5A100016, "VIVUV005.DAT"}, {0x5A100017, "VIVUV005.DAT"}, {0x5A100018, "VIVUV005.DAT"},
    {0x5A100019, "VIVUV005.DAT"}, {0x5A10001A, "VIVUV006.DAT"}, {0x5A10001B, "VIVUV006.DAT"},
    {0x5A10001C, "VIVUV006.DAT"}, {0x5A10001D, "VIVUV006.DAT"}, {0x5A10001E, "VIVUV006.DAT"},
    {0x5A10001F, "VIVUV007.DAT"}, {0x5A100020, "VIVUV007.DAT"}, {0x5A100021, "VIVUV007.DAT"},
    {0x5A100022, "VIVUV007.DAT"}, {0x5A100023, "VIVUV007.DAT"}, {0x5A100024, "VIVUV008.DAT"},
    {0x5A100025, "VIVUV008.DAT"}, {0x5A100026, "VIVUV008.DAT"}, {0x5A100027, "VIVUV008.DAT"},
    {0x5A100028, "VIVUV008.DAT"}, {0x5A100029, "VIVUV009.DAT"}, {0x5A10002A, "VIVUV009.DAT"},
    {0x5A10002B, "VIVUV009.DAT"}, {0x5A10002C, "VIVUV009.DAT"}, {0x5A10002D, "VIVUV009.DAT"},
    {0x5A10002E, "VIVUV010.DAT"}, {0x5A10002F, "VIVUV010.DAT"}, {0x5A100030, "VIVUV010.DAT"},
    {0x5A100031, "VIVUV010.DAT"}, {0x5A100032, "VIVUV010.DAT"}, {0x5A100033, "VIVUV011.DAT"},
    {0x5A100034, "VIVUV011.DAT"}, {0x5A100035, "VIVUV011.DAT"}, {0x5A100036, "VIVUV011.DAT"},
    {0x5A100037, "VIVUV011.DAT"}, {0x5A100038, "VIVUV012.DAT"}, {0x5A100039, "VIVUV012.DAT"},
    {0x5A10003A, "VIVUV012.DAT"}, {0x5A10003B, "VIVUV012.DAT"}, {0x5A10003C, "VIVUV012.DAT"},
    {0x5A10003D, "VIVUV012.DAT"}, {0x5A10003E, "VIVUV012.DAT"}, {0, ""},
};
static_assert(sizeof(kPrinters) / sizeof(kPrinters[0]) == 63);

// Model 0 is never found, since the loop stops at the closing row before it compares.
const ExtSupportPrinter* find(std::uint32_t model)
{
    for (const ExtSupportPrinter* p = kPrinters; p->model != 0; ++p)
        if (p->model == model)
            return p;
    return nullptr;
}

} // namespace

// `name` needs room for 64 bytes: the whole field is copied, not just the characters up to the
// terminator. On failure the buffer stays untouched.
int s_IsPrinterSupport(std::uint32_t model, char* name)
{
    const ExtSupportPrinter* printer = find(model);
    if (!printer || !name)
        return 0;
    std::memcpy(name, printer->file, sizeof printer->file);
    return 1;
}

int s_GetExtTablePath(std::uint32_t model, char* path)
{
    // Going through a local buffer means `path` is written only once the model has been found.
    char name[64];
    if (!path || !s_IsPrinterSupport(model, name))
        return 0;
    // The name fits its 64 bytes whatever the caller's buffer holds now.
    std::memcpy(path, name, sizeof name);
    path[sizeof name - 1] = '\0';
    return 1;
}

int s_GetInstallPath(char* path)
{
    // Only one byte is written, so a one-byte buffer is enough here, unlike in the two lookups.
    if (!path)
        return 0;
    path[0] = '\0';
    return 1;
}
