/*
 * Keeps bytes in growable memory and moves them through one stream interface. CStringBuffer stores
 * its text in a CResizeBuffer. The stream classes derive from CIOStream, so CopyStream and
 * CBlankStream can work on them through a base pointer. Transfers use 32-bit byte counts, while
 * Seek, Tell and GetSize use 64-bit values. The derived streams start out empty and get their
 * path, memory or target in a separate call.
 */
#pragma once

// The library's byte buffers and streams. The PDF reader uses the growable
// buffer, the string and the file stream; the others are part of the
// library's interface for callers of their own.

#include "Seekloom.h"

#include <cstdint>
#include <cstdio>

class SEEKLOOM_EXPORT CResizeBuffer {
public:
    explicit CResizeBuffer(std::uint32_t step = 1024);
    ~CResizeBuffer();
    // m_data is a raw pointer, so a member-wise copy would leave two buffers holding the same
    // memory.
    CResizeBuffer(const CResizeBuffer&) = delete;
    CResizeBuffer& operator=(const CResizeBuffer&) = delete;

    bool AddData(const void* bytes, std::uint32_t n);
    bool InsertData(std::uint32_t position, const void* bytes, std::uint32_t n);
    bool SetData(const void* bytes, std::uint32_t n);
    // Null when empty.
    std::uint8_t* GetData(std::uint32_t* size = nullptr) const;
    std::uint32_t GetDataSize() const { return m_size; }
    std::uint32_t GetCapacity() const { return m_capacity; }
    // Only the size drops to zero; the memory and the capacity stay as they are.
    void Reset() { m_size = 0; }
    void Release();

private:
    // The size is 64-bit so that a sum of two 32-bit counts can arrive unwrapped: 0xFFFFFFFF + 1
    // is 4294967296 here, not 0, provided the caller adds in 64 bits.
    bool Reserve(std::uint64_t needed, bool keep);
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_step = 1024;
};

class SEEKLOOM_EXPORT CStringBuffer {
public:
    CStringBuffer();
    CStringBuffer(const char* text);
    // Copying has to be written out, because the CResizeBuffer member can't be copied and the
    // implicit versions would be deleted.
    CStringBuffer(const CStringBuffer& other);
    CStringBuffer& operator=(const CStringBuffer& other);
    CStringBuffer& operator=(const char* text);
    CStringBuffer& operator+=(const char* text);
    bool SetString(const char* text, std::int32_t length = -1);
    operator const char*() const;
    const char* c_str() const { return *this; }
    std::uint32_t GetLength() const;
    void Reset();
    void Release();

private:
    // The step is 64 bytes rather than the default 1024. The braces are needed, as the constructor
    // is explicit.
    CResizeBuffer m_buffer { 64 };
};

class SEEKLOOM_EXPORT CIOStream {
public:
    using ProgressFn = bool (*)(std::uint8_t percentage);
    // The two flags are separate bits, and kReadWrite is both: 1 | 2 = 3.
    enum : std::uint16_t { kRead = 1, kWrite = 2, kReadWrite = 3 };
    // These count from 1, unlike the usual SEEK_SET, SEEK_CUR and SEEK_END, so an origin needs
    // translating before it goes to the C library.
    enum : std::uint16_t { kFromStart = 1, kFromCurrent = 2, kFromEnd = 3 };

    virtual ~CIOStream();
    virtual bool Open(std::uint16_t mode);
    virtual bool Close();
    // CTransPixelStream relies on the count, not the answer, to learn how much arrived, so an
    // override must set it on a short read too.
    virtual bool Read(void* buffer, std::uint32_t length, std::uint32_t* count);
    // The count matters on failure as well: CTransPixelStream turns it into the pixels that got
    // through. It also hands its caller's count straight on when the formats are equal, so a null
    // may arrive here.
    virtual bool Write(const void* buffer, std::uint32_t length, std::uint32_t* count);
    virtual bool Seek(std::int64_t offset, std::uint16_t origin);
    virtual std::int64_t Tell();
    virtual std::int64_t GetSize();
    virtual bool Progress(std::uint8_t percentage);
    virtual void Release();

protected:
    std::uint16_t m_openMode = 0;
    std::uint16_t m_progressMode = 0;
    ProgressFn m_progress = nullptr;
};

class SEEKLOOM_EXPORT CFileStream : public CIOStream {
public:
    CFileStream() = default;
    ~CFileStream() override;
    bool CreateFileStream(const char* path, std::uint16_t progressMode = 0, ProgressFn progress = nullptr);
    // Opens regular files only: a FIFO or a device named like a document
    // would block or never end.
    bool Open(std::uint16_t mode) override;
    bool Close() override;
    bool Read(void* buffer, std::uint32_t length, std::uint32_t* count) override;
    bool Write(const void* buffer, std::uint32_t length, std::uint32_t* count) override;
    bool Seek(std::int64_t offset, std::uint16_t origin) override;
    std::int64_t Tell() override;
    std::int64_t GetSize() override;
    void Release() override;

private:
    char* m_path = nullptr;
    std::FILE* m_file = nullptr;
};

class SEEKLOOM_EXPORT CMemStream : public CIOStream {
public:
    CMemStream() = default;
    ~CMemStream() override;
    bool CreateMemStream(std::uint32_t capacity, std::uint32_t step = 1024, std::uint16_t progressMode = 0, ProgressFn progress = nullptr);
    bool Attach(void* bytes, std::uint32_t length);
    bool ReMakeBuffer(std::uint32_t size);
    void* GetMemory() const { return m_memory; }
    bool Open(std::uint16_t mode) override;
    bool Close() override;
    bool Read(void* buffer, std::uint32_t length, std::uint32_t* count) override;
    bool Write(const void* buffer, std::uint32_t length, std::uint32_t* count) override;
    bool Seek(std::int64_t offset, std::uint16_t origin) override;
    std::int64_t Tell() override { return m_position; }
    // The size is m_dataSize, not m_capacity, so room not yet filled does not count.
    std::int64_t GetSize() override { return m_dataSize; }
    void ReleaseBuffer();
    void Release() override;

private:
    bool Grow(std::uint64_t needed);
    std::uint8_t* m_memory = nullptr;
    bool m_attached = false;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_dataSize = 0;
    std::uint32_t m_step = 1024;
    bool m_open = false;
    std::uint32_t m_position = 0;
};

// Centres 24-bit rows in a larger blank canvas while writing them on.
class SEEKLOOM_EXPORT CBlankStream : public CIOStream {
public:
    CBlankStream() = default;
    ~CBlankStream() override;
    bool CreateBlankStream(CIOStream* target, std::uint32_t width, std::uint32_t height,
        std::uint32_t canvasWidth, std::uint32_t canvasHeight);
    bool Open(std::uint16_t mode) override;
    bool Close() override;
    bool Write(const void* buffer, std::uint32_t length, std::uint32_t* count) override;
    void Release() override;

private:
    bool WriteBlankRows(std::uint32_t rows);
    bool WriteRow();
    CIOStream* m_target = nullptr;
    std::uint8_t* m_row = nullptr;
    std::uint32_t m_rowBytes = 0;
    std::uint32_t m_top = 0;
    std::uint32_t m_bottom = 0;
    std::uint32_t m_leftBytes = 0;
    std::uint32_t m_sourceRowBytes = 0;
    std::uint32_t m_sourceRows = 0;
    std::uint32_t m_rowsWritten = 0;
    std::uint32_t m_pending = 0;
    bool m_started = false;
    bool m_finished = false;
};

SEEKLOOM_EXPORT bool CopyStream(CIOStream* destination, CIOStream* source, std::uint32_t pieceSize);
