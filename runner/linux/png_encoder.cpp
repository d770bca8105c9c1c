#include "png_encoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace vantrel {
namespace {

constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A chunk's length field is 31 bits.
constexpr std::size_t maxChunkData = 0x7fffffff;
constexpr unsigned char upFilter = 2;
constexpr std::size_t chunkOverhead = 12;  // length, type, CRC
constexpr std::size_t headerData = 13;

unsigned char* putU32(unsigned char* out, std::uint32_t value) {
  out[0] = static_cast<unsigned char>(value >> 24);
  out[1] = static_cast<unsigned char>(value >> 16);
  out[2] = static_cast<unsigned char>(value >> 8);
  out[3] = static_cast<unsigned char>(value);
  return out + 4;
}

// Finishes the chunk whose length and type start at `chunk` and whose data is already in place behind them.
unsigned char* closeChunk(unsigned char* chunk, std::size_t dataSize) {
  putU32(chunk, static_cast<std::uint32_t>(dataSize));
  return putU32(chunk + 8 + dataSize, libdeflate_crc32(0, chunk + 4, 4 + dataSize));
}

unsigned char* openChunk(unsigned char* out, const char (&type)[5]) {
  std::memcpy(out + 4, type, 4);
  return out + 8;
}

// Every row prefixed with the "Up" filter and its pixels as R, G, B minus the pixel above (the row above the first
// is zeros). R, G and B are the byte offsets of the colours inside a source pixel; as constants the loop vectorises.
template <int R, int G, int B>
void filterUp(const PngEncoder::Pixels& pixels, unsigned char* out) {
  const std::size_t width = static_cast<std::size_t>(pixels.width);
  for (int y = 0; y < pixels.height; ++y) {
    const unsigned char* row = pixels.data + y * pixels.stride;
    *out++ = upFilter;
    if (y == 0) {
      for (std::size_t x = 0; x < width; ++x, out += 3) {
        out[0] = row[4 * x + R];
        out[1] = row[4 * x + G];
        out[2] = row[4 * x + B];
      }
      continue;
    }
    const unsigned char* above = row - pixels.stride;
    for (std::size_t x = 0; x < width; ++x, out += 3) {
      out[0] = static_cast<unsigned char>(row[4 * x + R] - above[4 * x + R]);
      out[1] = static_cast<unsigned char>(row[4 * x + G] - above[4 * x + G]);
      out[2] = static_cast<unsigned char>(row[4 * x + B] - above[4 * x + B]);
    }
  }
}

}  // namespace

void PngEncoder::CompressorDeleter::operator()(libdeflate_compressor* compressor) const {
  libdeflate_free_compressor(compressor);
}

PngEncoder::PngEncoder(int level) : m_compressor(libdeflate_alloc_compressor(level)) {}

PngEncoder::~PngEncoder() = default;

std::span<const unsigned char> PngEncoder::encode(const Pixels& pixels) {
  if (!m_compressor || pixels.width <= 0 || pixels.height <= 0 || !pixels.data ||
      pixels.stride < std::ptrdiff_t(pixels.width) * 4) {
    return {};
  }
  const std::size_t rowSize = 1 + std::size_t(pixels.width) * 3;
  if (std::size_t(pixels.height) > maxChunkData / rowSize) return {};
  const std::size_t filteredSize = rowSize * std::size_t(pixels.height);
  const std::size_t bound = libdeflate_zlib_compress_bound(m_compressor.get(), filteredSize);
  try {
    // Grown, never shrunk: the next screen is most likely the same size.
    if (m_filtered.size() < filteredSize) m_filtered.resize(filteredSize);
    if (m_file.size() < sizeof signature + 3 * chunkOverhead + headerData + bound) {
      m_file.resize(sizeof signature + 3 * chunkOverhead + headerData + bound);
    }
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (pixels.order == ByteOrder::BgrX) {
    filterUp<2, 1, 0>(pixels, m_filtered.data());
  } else {
    filterUp<1, 2, 3>(pixels, m_filtered.data());
  }

  unsigned char* out = m_file.data();
  std::memcpy(out, signature, sizeof signature);
  out += sizeof signature;

  unsigned char* chunk = out;
  unsigned char* data = openChunk(chunk, "IHDR");
  data = putU32(data, static_cast<std::uint32_t>(pixels.width));
  data = putU32(data, static_cast<std::uint32_t>(pixels.height));
  // 8 bits a sample, colour type 2 (RGB), deflate, per-row filters, no interlace.
  const unsigned char layout[] = {8, 2, 0, 0, 0};
  std::memcpy(data, layout, sizeof layout);
  out = closeChunk(chunk, headerData);

  chunk = out;
  data = openChunk(chunk, "IDAT");
  const std::size_t compressed = libdeflate_zlib_compress(m_compressor.get(), m_filtered.data(), filteredSize, data,
                                                          std::min(bound, maxChunkData));
  if (compressed == 0) return {};
  out = closeChunk(chunk, compressed);

  chunk = out;
  openChunk(chunk, "IEND");
  out = closeChunk(chunk, 0);
  return {m_file.data(), std::size_t(out - m_file.data())};
}

}  // namespace vantrel
