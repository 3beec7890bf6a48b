/*
 * Exercises the small buffer and stream classes: growing buffers, file and memory streams, the
 * blank border filter, progress calls and stream copying. The tests lean on edges, such as a
 * transfer cut short, a seek past the end, a step of zero or a refused argument. A partial
 * transfer returns false yet still reports its byte count, so both are checked together.
 */
#include "SeekKit.h"

#include "TempHome.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

TEST(ResizeBuffer, GrowsInStepsKeepingTheContent)
{
    // The first byte takes one step of 1024; 1 + 1024 = 1025 bytes no longer fit and take a
    // second, giving 2048.
    CResizeBuffer buffer(1024);
    const char one = 'x';
    ASSERT_TRUE(buffer.AddData(&one, 1));
    EXPECT_EQ(buffer.GetCapacity(), 1024u);
    const std::vector<char> more(1024, 'y');
    ASSERT_TRUE(buffer.AddData(more.data(), 1024));
    EXPECT_EQ(buffer.GetCapacity(), 2048u);
    EXPECT_EQ(buffer.GetDataSize(), 1025u);
    EXPECT_EQ(buffer.GetData()[0], 'x');

    CResizeBuffer abc(0);
    abc.SetData("abc", 3);
    ASSERT_TRUE(abc.InsertData(1, "XY", 2));
    // The buffer adds no terminator of its own, so the string is built from pointer and size.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(abc.GetData()), abc.GetDataSize()), "aXYbc");
    EXPECT_FALSE(abc.InsertData(9, "z", 1)) << "beyond the data";
    // Reset drops the data, whereas Release is final: adding afterwards is refused.
    abc.Reset();
    EXPECT_EQ(abc.GetData(), nullptr);
    abc.Release();
    EXPECT_FALSE(abc.AddData("z", 1)) << "a released buffer is not filled again";
}

TEST(StringBuffer, AppendsInFrontOfTheTerminator)
{
    CStringBuffer text;
    EXPECT_EQ(text.GetLength(), 0u);
    // Appending has to overwrite the old terminator; otherwise the text would end after "ab".
    text += "ab";
    text += "cd";
    EXPECT_STREQ(text, "abcd");
    EXPECT_EQ(text.GetLength(), 4u);
    text.SetString("xyz", 2);
    EXPECT_STREQ(text, "xy");
    text.Reset();
    // After a reset the text is an empty string and not a null pointer, which EXPECT_STREQ would
    // tell apart.
    EXPECT_STREQ(text, "");
}

class FileStreamTest : public TempHome {};

TEST_F(FileStreamTest, SeeksFromEveryOriginAndWritersExtendWithZeros)
{
    const QString file = path(QStringLiteral("s/data.bin"));
    writeTestFile(file, QByteArray(100, 'a'));
    const QByteArray name = QFile::encodeName(file);
    CFileStream stream;
    ASSERT_TRUE(stream.CreateFileStream(name.constData()));
    ASSERT_TRUE(stream.Open(CIOStream::kRead));
    EXPECT_EQ(stream.GetSize(), 100);
    ASSERT_TRUE(stream.Seek(-10, CIOStream::kFromEnd));
    EXPECT_EQ(stream.Tell(), 90);
    // The end-relative seek landed on 100 - 10 = 90, and five more give 95, which leaves five
    // bytes for the read of ten.
    ASSERT_TRUE(stream.Seek(5, CIOStream::kFromCurrent));
    EXPECT_EQ(stream.Tell(), 95);
    char buffer[10];
    std::uint32_t count = 0;
    EXPECT_FALSE(stream.Read(buffer, 10, &count)) << "only five bytes are left";
    EXPECT_EQ(count, 5u);
    EXPECT_FALSE(stream.Seek(-1, CIOStream::kFromStart));
    EXPECT_FALSE(stream.Open(7));

    ASSERT_TRUE(stream.Open(CIOStream::kReadWrite));
    // Seeking to 120 in a file of 100 bytes leaves a gap of 20. The one byte written there makes
    // the size 121, and the gap must read as zeros.
    ASSERT_TRUE(stream.Seek(120, CIOStream::kFromStart));
    ASSERT_TRUE(stream.Write("z", 1, &count));
    // Closed before the check so that buffered bytes have reached the file.
    stream.Close();
    QFile check(file);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    const QByteArray data = check.readAll();
    EXPECT_EQ(data.size(), 121);
    EXPECT_EQ(data.mid(100, 20), QByteArray(20, '\0'));
}

TEST_F(FileStreamTest, OpensOnlyRegularFiles)
{
    CFileStream stream;
    // Creating just takes the name; what kind of file it is gets tested on opening. An empty name
    // is refused at once.
    ASSERT_TRUE(stream.CreateFileStream("/dev/zero"));
    EXPECT_FALSE(stream.Open(CIOStream::kRead));
    EXPECT_FALSE(CFileStream().CreateFileStream(""));
}

TEST(MemStream, AttachedBlockIsNeverGrownOrFreed)
{
    std::vector<std::uint8_t> block(100, 0);
    {
        CMemStream stream;
        ASSERT_TRUE(stream.Attach(block.data(), 100));
        ASSERT_TRUE(stream.Open(CIOStream::kReadWrite));
        ASSERT_TRUE(stream.Seek(95, CIOStream::kFromStart));
        std::uint32_t count = 0;
        // From 95 there is room for "01234", so the last byte of the block becomes '4'. Growing
        // would detach the stream from the caller's memory, and freeing it would clash with the
        // vector's own release.
        EXPECT_FALSE(stream.Write("0123456789", 10, &count)) << "cut at the block's end";
        EXPECT_EQ(count, 5u);
        EXPECT_FALSE(stream.Seek(101, CIOStream::kFromStart));
        EXPECT_EQ(stream.GetMemory(), block.data());
    }   // the stream goes; the block stays the caller's
    EXPECT_EQ(block[99], '4');
}

TEST(MemStream, OwnedBlockGrowsForWritesAndSeeks)
{
    CMemStream stream;
    EXPECT_FALSE(stream.CreateMemStream(10, 0));
    ASSERT_TRUE(stream.CreateMemStream(10, 16));
    ASSERT_TRUE(stream.Open(CIOStream::kReadWrite));
    ASSERT_TRUE(stream.Write("hello", 5, nullptr));
    // The size follows the position reached, 40, and is not rounded up to the step of 16.
    ASSERT_TRUE(stream.Seek(40, CIOStream::kFromStart));
    EXPECT_EQ(stream.GetSize(), 40);
    ASSERT_TRUE(stream.Seek(0, CIOStream::kFromStart));
    char out[8] = {};
    std::uint32_t count = 0;
    EXPECT_TRUE(stream.Read(out, 5, &count));
    EXPECT_STREQ(out, "hello");
    // Three bytes round up to one step, so the size falls from 40 to 16.
    ASSERT_TRUE(stream.ReMakeBuffer(3));
    EXPECT_EQ(stream.GetSize(), 16) << "shrinking to one step cuts the data";
}

// Records every row written to it.
class RowSink : public CIOStream {
public:
    bool Open(std::uint16_t) override { return true; }
    bool Close() override { return true; }
    bool Write(const void* buffer, std::uint32_t length, std::uint32_t* count) override
    {
        // The bytes are copied, as the caller may reuse its row buffer after the write.
        rows.emplace_back(static_cast<const std::uint8_t*>(buffer), static_cast<const std::uint8_t*>(buffer) + length);
        if (count)
            *count = length;
        return true;
    }
    std::vector<std::vector<std::uint8_t>> rows;
};

TEST(BlankStream, CentresTheRowsInTheCanvas)
{
    RowSink sink;
    CBlankStream blank;
    EXPECT_FALSE(blank.CreateBlankStream(&sink, 100, 50, 90, 60));
    // The margins are (120 - 100) / 2 = 10 pixels and (60 - 50) / 2 = 5 rows. A canvas narrower
    // than the picture was refused just before.
    ASSERT_TRUE(blank.CreateBlankStream(&sink, 100, 50, 120, 60));
    const std::vector<std::uint8_t> row(300, 0xFF);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(blank.Write(row.data(), 300, nullptr));
    // All 60 rows are there without a Close, so the last source row must also bring out the five
    // blank rows below it.
    ASSERT_EQ(sink.rows.size(), 60u);
    auto blankRow = [](const std::vector<std::uint8_t>& r) {
        return std::all_of(r.begin(), r.end(), [](std::uint8_t b) { return b == 0; });
    };
    for (int i : { 0, 4, 55, 59 })
        EXPECT_TRUE(blankRow(sink.rows[i])) << i;
    const auto& middle = sink.rows[5];
    ASSERT_EQ(middle.size(), 360u);
    EXPECT_EQ(middle[29], 0) << "ten blank pixels on the left";
    EXPECT_EQ(middle[30], 0xFF);
    EXPECT_EQ(middle[329], 0xFF);
    EXPECT_EQ(middle[330], 0);
}

TEST(StreamBase, ProgressModes)
{
    // Static, so that the callback can count without capturing anything.
    static int called = 0;
    struct Probe : CIOStream {
        Probe(std::uint16_t mode, ProgressFn fn)
        {
            m_progressMode = mode;
            m_progress = fn;
        }
    };
    CIOStream::ProgressFn fn = [](std::uint8_t) {
        ++called;
        return true;
    };
    // Mode 0 succeeds without a callback. Mode 1 stays silent at 50 and calls at 100; mode 2 calls
    // at 10 as well, which makes two calls. A null callback in mode 2 and the unknown mode 5 fail.
    EXPECT_TRUE(Probe(0, nullptr).Progress(50));
    EXPECT_TRUE(Probe(1, fn).Progress(50));
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(Probe(1, fn).Progress(100));
    EXPECT_TRUE(Probe(2, fn).Progress(10));
    EXPECT_EQ(called, 2);
    EXPECT_FALSE(Probe(2, nullptr).Progress(10));
    EXPECT_FALSE(Probe(5, fn).Progress(10));
}

TEST(CopyStreamTest, CopiesTheWholeSourceInPieces)
{
    CMemStream source;
    ASSERT_TRUE(source.CreateMemStream(0, 64));
    ASSERT_TRUE(source.Open(CIOStream::kWrite));
    ASSERT_TRUE(source.Write("0123456789abcdef", 16, nullptr));
    source.Close();
    CMemStream destination;
    ASSERT_TRUE(destination.CreateMemStream(0, 64));
    // Sixteen bytes in pieces of five leave a last piece of one, which must not count as a
    // failure. The source is closed and the destination was not opened here.
    EXPECT_TRUE(CopyStream(&destination, &source, 5));
    EXPECT_EQ(destination.GetSize(), 16);
    EXPECT_EQ(std::memcmp(destination.GetMemory(), "0123456789abcdef", 16), 0);
}

} // namespace
