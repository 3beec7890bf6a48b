#pragma once

#include <cstddef>
#include <cstdint>

// The buffer rules shared by every CIBImage instance, kept out of the
// template so each layout does not carry its own copy.
namespace CIBImageStorage {

// What Create and SetBufferWithoutCopy need to know of a layout.
struct Geometry {
    int pixelBytes;   // bytes of one pixel, filler included
    int rowAlign;     // Create rounds a row up to a multiple of this
    int fillerByte;   // byte of a four-byte pixel that carries no colour, or -1
};

// Row bytes Create gives a row of width pixels.
std::int64_t createdRowBytes(const Geometry& geometry, int width);

// Size test of Create: a negative side or more than 2,147,483,647 bytes of
// rows as Create lays them out (padding included) is kind 9.
void checkCreateSize(const Geometry& geometry, int width, int height);

// Size test of a caller's buffer: kind 9 as above, counting the larger of
// the packed row and the given row bytes; kind 3 when a given buffer's rows
// are shorter than one row of pixels.
void checkBorrowedSize(const Geometry& geometry, const void* buffer, int width, int height, int rowBytes);

// Fills a buffer Create has just allocated: colour bytes and padding 0, the
// fourth byte of a four-byte pixel 0xFF, so no stale heap bytes reach a
// caller even where a conversion leaves bytes unwritten.
void fillCreated(const Geometry& geometry, void* buffer, std::size_t bytes);

} // namespace CIBImageStorage
