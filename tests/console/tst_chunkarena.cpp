// The memory under a loaded result: the chunk arena the cells and texts come
// from, and the allocator of the large row arrays.
#include "console/ChunkArena.h"
#include "console/LargeMemory.h"

#include <QTest>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool isZeroed(const void *memory, std::size_t bytes)
{
    const auto *byte = static_cast<const unsigned char *>(memory);
    for (std::size_t i = 0; i < bytes; ++i) {
        if (byte[i] != 0)
            return false;
    }
    return true;
}

std::uintptr_t addressOf(const void *memory)
{
    return reinterpret_cast<std::uintptr_t>(memory);
}

} // namespace

class TestChunkArena : public QObject
{
    Q_OBJECT

private slots:
    void piecesAreAlignedZeroedAndApart_data();
    void piecesAreAlignedZeroedAndApart();
    void chunksGrowToTheLargestSize();
    void largePieceDoesNotEndTheCurrentChunk();
    void clearGivesEverythingBack();
    void largeVectorKeepsItsValuesWhileGrowing();
    void largeBuffersLieOnHugePageBoundaries();
};

void TestChunkArena::piecesAreAlignedZeroedAndApart_data()
{
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("alignment");

    QTest::newRow("odd sizes, byte aligned") << 3 << 1;
    QTest::newRow("UTF-16 texts") << 34 << 2;
    QTest::newRow("cells") << 8000 << 8;
    QTest::newRow("cache lines") << 100 << 64;
    QTest::newRow("pieces of 200 KB") << 200 * 1024 << 16;
    QTest::newRow("pieces of 700 KB (mapped alone)") << 700 * 1024 << 16;
}

void TestChunkArena::piecesAreAlignedZeroedAndApart()
{
    QFETCH(int, pieceBytes);
    QFETCH(int, alignment);
    ChunkArena arena;
    // Enough pieces to fill several chunks, each written with its own byte
    // after it was checked to be zero; a piece that overlapped an earlier one
    // would change that one's byte.
    const int pieces = std::max(8, int((6u << 20) / std::size_t(pieceBytes)));
    std::vector<unsigned char *> memory;
    for (int i = 0; i < pieces; ++i) {
        auto *piece = static_cast<unsigned char *>(arena.allocate(std::size_t(pieceBytes), std::size_t(alignment)));
        QVERIFY(piece);
        QCOMPARE(addressOf(piece) % std::uintptr_t(alignment), std::uintptr_t(0));
        QVERIFY2(isZeroed(piece, std::size_t(pieceBytes)), qPrintable(QStringLiteral("piece %1").arg(i)));
        std::memset(piece, (i % 250) + 1, std::size_t(pieceBytes));
        memory.push_back(piece);
    }
    for (int i = 0; i < pieces; ++i) {
        const unsigned char expected = static_cast<unsigned char>((i % 250) + 1);
        QCOMPARE(memory[std::size_t(i)][0], expected);
        QCOMPARE(memory[std::size_t(i)][pieceBytes - 1], expected);
    }
    QVERIFY(arena.reservedBytes() >= std::size_t(pieces) * std::size_t(pieceBytes));
}

void TestChunkArena::chunksGrowToTheLargestSize()
{
    ChunkArena arena;
    // Pieces of 4 KB fill chunk after chunk; each jump of the reserved bytes
    // is a new chunk.
    std::vector<std::size_t> chunkSizes;
    std::size_t reserved = 0;
    while (chunkSizes.size() < 8) {
        arena.allocate(4096, 1);
        if (arena.reservedBytes() != reserved) {
            chunkSizes.push_back(arena.reservedBytes() - reserved);
            reserved = arena.reservedBytes();
        }
    }
    const std::vector<std::size_t> expected = {64u << 10, 128u << 10, 256u << 10, 512u << 10,
                                               1024u << 10, 2048u << 10, 2048u << 10, 2048u << 10};
    QCOMPARE(chunkSizes, expected);
}

void TestChunkArena::largePieceDoesNotEndTheCurrentChunk()
{
    ChunkArena arena;
    auto *first = static_cast<char *>(arena.allocate(16, 8));
    const std::size_t afterFirst = arena.reservedBytes();
    QCOMPARE(afterFirst, ChunkArena::FirstChunkBytes);
    // A piece larger than a quarter of the largest chunk is mapped alone, in whole pages ...
    arena.allocate(ChunkArena::LargestChunkBytes / 4 + 1, 8);
    QCOMPARE(arena.reservedBytes(), afterFirst + ChunkArena::LargestChunkBytes / 4 + LargeMemory::PageBytes);
    // ... and the next small piece still comes from the first chunk, right after the first piece.
    auto *second = static_cast<char *>(arena.allocate(16, 8));
    QCOMPARE(second, first + 16);
    QCOMPARE(arena.reservedBytes(), afterFirst + ChunkArena::LargestChunkBytes / 4 + LargeMemory::PageBytes);
}

void TestChunkArena::clearGivesEverythingBack()
{
    ChunkArena arena;
    for (int i = 0; i < 100; ++i)
        std::memset(arena.allocate(64 * 1024, 8), 0x5a, 64 * 1024);
    QVERIFY(arena.reservedBytes() >= 100u * 64 * 1024);
    arena.clear();
    QCOMPARE(arena.reservedBytes(), std::size_t(0));
    // After clearing it starts over with a fresh, zeroed first chunk.
    auto *piece = arena.allocate(4096, 8);
    QVERIFY(isZeroed(piece, 4096));
    QCOMPARE(arena.reservedBytes(), ChunkArena::FirstChunkBytes);
}

void TestChunkArena::largeVectorKeepsItsValuesWhileGrowing()
{
    // Grows from operator new's memory into mapped memory and on through
    // several mapped buffers; every element must come along.
    std::vector<quint64, LargeMemoryAllocator<quint64>> values;
    const quint64 count = 3 * 1024 * 1024; // 24 MB
    for (quint64 i = 0; i < count; ++i)
        values.push_back(i * 2654435761u);
    for (quint64 i = 0; i < count; i += 4099)
        QCOMPARE(values[i], i * 2654435761u);
    QCOMPARE(values.back(), (count - 1) * 2654435761u);
    values.resize(10);
    values.shrink_to_fit(); // back to operator new
    QCOMPARE(values[9], quint64(9) * 2654435761u);
}

void TestChunkArena::largeBuffersLieOnHugePageBoundaries()
{
    LargeMemoryAllocator<char> allocator;
    char *buffer = allocator.allocate(LargeMemory::HugePageBytes * 3 / 2);
    QCOMPARE(addressOf(buffer) % LargeMemory::HugePageBytes, std::uintptr_t(0));
    QVERIFY(isZeroed(buffer, LargeMemory::HugePageBytes * 3 / 2));
    allocator.deallocate(buffer, LargeMemory::HugePageBytes * 3 / 2);
}

QTEST_GUILESS_MAIN(TestChunkArena)
#include "tst_chunkarena.moc"
