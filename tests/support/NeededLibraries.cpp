/*
 * Collects the DT_NEEDED names from an ELF file's bytes without loading the library. The whole
 * file is read into memory, then the section headers lead to each dynamic section and, through its
 * link, to the string table holding the names. Structures are copied out through a bounds-checked
 * helper, and the prefix query just searches the resulting list.
 */
#include "NeededLibraries.h"

#include <QFile>

#include <elf.h>

#include <algorithm>
#include <cstring>

namespace {

template<typename T>
bool readAt(const QByteArray& bytes, quint64 offset, T* value)
{
    // Subtracting after the first test avoids the overflow of offset + sizeof(T). With 100 bytes
    // and a 64-byte T, offset 36 passes and 37 fails.
    if (offset > quint64(bytes.size()) || sizeof(T) > quint64(bytes.size()) - offset)
        return false;
    std::memcpy(value, bytes.constData() + offset, sizeof(T));
    return true;
}

} // namespace

QStringList neededLibraries(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    Elf64_Ehdr header {};
    if (!readAt(bytes, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64)
        return {};
    QStringList names;
    for (int index = 0; index < header.e_shnum; ++index) {
        Elf64_Shdr dynamic {};
        Elf64_Shdr strings {};
        if (!readAt(bytes, header.e_shoff + quint64(index) * header.e_shentsize, &dynamic))
            return {};
        if (dynamic.sh_type != SHT_DYNAMIC
            || !readAt(bytes, header.e_shoff + quint64(dynamic.sh_link) * header.e_shentsize, &strings))
            continue;
        for (quint64 at = dynamic.sh_offset; at + sizeof(Elf64_Dyn) <= dynamic.sh_offset + dynamic.sh_size;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry {};
            if (!readAt(bytes, at, &entry) || entry.d_tag == DT_NULL)
                break;
            // The entry holds an offset into the string table, not into the file. QByteArray keeps
            // a NUL after its data, so an unterminated name ends there.
            const quint64 name = strings.sh_offset + entry.d_un.d_val;
            if (entry.d_tag == DT_NEEDED && name < quint64(bytes.size()))
                names.append(QString::fromLatin1(bytes.constData() + name));
        }
    }
    return names;
}

bool needsLibrary(const QString& path, const QString& prefix)
{
    // An unreadable file gives an empty list and so answers false, just like one without the
    // library.
    const QStringList names = neededLibraries(path);
    return std::any_of(names.begin(), names.end(), [&](const QString& name) { return name.startsWith(prefix); });
}
