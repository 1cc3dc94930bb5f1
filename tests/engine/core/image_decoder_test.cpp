/*
 * Checks that the decoder returns the right RGBA pixels for valid PNG and JPEG files and refuses
 * damaged or oversized ones with a fitting reason. Valid files come from libpng, libjpeg and the
 * png_craft helpers. The damaged ones are mostly made from those by changing a single field,
 * checksum or length, so the refusal can be tied to that change. PNG results are compared exactly,
 * while JPEG results get a small tolerance because the format is lossy. The last test tries
 * truncated files of both kinds.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "engine/core/image_decoder.h"
#include "tests/engine/core/png_craft.h"

using engine::ImageDecoder;
using engine::RgbaImage;

namespace {

// The view does not own its bytes. Passing a temporary string works in these tests because it
// lives until the end of the full expression that contains the decode call.
std::span<const uint8_t> span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// ---- writers: the libraries themselves make the valid files ------------------

struct PngOut {
    std::string bytes;
};

// 16-bit RGB, Adam7-interlaced: the layout furthest from the plain 8-bit case.
std::string libpngRgb16Interlaced(uint32_t w, uint32_t h, const std::vector<uint16_t>& rgb) {
    PngOut out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Three channels of two bytes each make 6 bytes per pixel.
    std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(size_t(w) * 6));
    std::vector<png_bytep> pointers(h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t i = 0; i < w * 3; ++i) {
            const uint16_t v = rgb[size_t(y) * w * 3 + i];
            // PNG stores 16-bit samples with the high byte first, whatever the machine's own order
            // is.
            rows[y][i * 2] = png_byte(v >> 8);
            rows[y][i * 2 + 1] = png_byte(v & 0xff);
        }
        pointers[y] = rows[y].data();
    }
    // libpng reports an error by jumping back to this point, where the writer is released and an
    // empty string returned. The row buffers are declared above it, so they outlive the jump and
    // are destroyed on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            static_cast<PngOut*>(png_get_io_ptr(p))->bytes.append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Takes the whole image at once because interlacing visits the rows in several passes. That is
    // why all row pointers are gathered first.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

// Full-resolution colour (no chroma subsampling) so solid blocks come back near exact.
std::string libjpegFile(int w, int h, int components, const std::vector<uint8_t>& pixels, bool progressive) {
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and may replace it as the file grows. The pointer and size are
    // final only after jpeg_finish_compress, and freeing the buffer is left to the caller.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    // Must follow jpeg_set_defaults, which picks the sampling factors itself and would overwrite
    // these.
    for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    // The library advances next_scanline as it takes rows, so the loop needs no counter of its
    // own.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + size_t(c.next_scanline) * size_t(w) * size_t(components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    jpeg_destroy_compress(&c);
    return out;
}

// 16 x 16, four solid quadrants: red, green / blue, grey (top row first).
const uint8_t kQuadrants[4][3] = {{220, 30, 40}, {20, 200, 60}, {30, 50, 210}, {128, 128, 128}};

std::vector<uint8_t> quadrantPixels() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The row half picks the pair and the column half the entry: x = 3, y = 9 gives 1 * 2
            // + 0 = 2, the blue one.
            const uint8_t* c = kQuadrants[(y / 8) * 2 + x / 8];
            px.insert(px.end(), c, c + 3);
        }
    return px;
}

std::string quadrantJpeg(bool progressive = false) { return libjpegFile(16, 16, 3, quadrantPixels(), progressive); }

// Starts after the two byte start marker and returns the offset of the 0xff byte. It is a plain
// byte search that does not step over segment contents.
size_t findMarker(const std::string& jpeg, uint8_t marker) {
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (uint8_t(jpeg[i]) == 0xff && uint8_t(jpeg[i + 1]) == marker) return i;
    return std::string::npos;
}

// The frame header's height and width, written as the file would declare them.
std::string withJpegSize(std::string jpeg, uint16_t w, uint16_t h) {
    // 0xc0 marks a baseline frame header; progressive files use another marker, so this needs a
    // baseline JPEG. After the marker come two length bytes and one precision byte, which puts the
    // height at +5 and the width at +7, high byte first.
    const size_t sof = findMarker(jpeg, 0xc0);
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h & 0xff);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w & 0xff);
    return jpeg;
}

// A Huffman table declaring 272 codes, where at most 256 can exist.
std::string withOverfullHuffmanTable(std::string jpeg) {
    std::string dht = "\xff\xc4";
    const size_t codes = 16 * 17;
    // The length field counts itself (2), the table id (1), the 16 counts and the 272 symbols, 291
    // in all, so the segment is well formed and only the counts are impossible.
    const size_t length = 2 + 1 + 16 + codes;
    dht += char(length >> 8);
    dht += char(length & 0xff);
    dht += '\0';  // DC table 0, the one the scan uses
    dht += std::string(16, char(17));
    for (size_t i = 0; i < codes; ++i) dht += char(i % 12);
    // Placed right before the scan header, so it replaces the table of the same number defined
    // earlier in the file.
    jpeg.insert(findMarker(jpeg, 0xda), dht);
    return jpeg;
}

// Takes the image by value, so the caller's copy keeps its real size. Only the declared size
// changes; the image data stays that of the small picture.
std::string withIhdrSize(png_craft::Png p, uint32_t w, uint32_t h) {
    p.width = w;
    p.height = h;
    return p.bytes();
}

// Flips one bit of the stored CRC of the first chunk of `type`.
std::string withBadCrc(const std::string& png, const std::string& type) {
    std::string out = png;
    const size_t at = png_craft::findChunk(out, type);
    // findChunk gives the offset of the chunk's length field, stored high byte first. Length and
    // type take 8 bytes, so the CRC begins at 8 + len from there; for the 13 byte IHDR that is 21.
    const uint32_t len = (uint32_t(uint8_t(out[at])) << 24) | (uint32_t(uint8_t(out[at + 1])) << 16) |
                         (uint32_t(uint8_t(out[at + 2])) << 8) | uint32_t(uint8_t(out[at + 3]));
    out[at + 8 + len] = char(out[at + 8 + len] ^ 0x01);
    return out;
}

png_craft::Png smallRgba() {
    return png_craft::rgba(3, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,  //
                                  255, 255, 0, 255, 0, 255, 255, 128, 10, 20, 30, 40});
}

}  // namespace

TEST(ImageDecoder, ValidPngsDecodeToExactlyTheirPixels) {
    png_craft::Png gray1;
    gray1.width = 8;
    gray1.bitDepth = 1;
    gray1.colorType = 0;
    // The first byte is the row's filter type and the second holds eight 1-bit pixels. The
    // explicit length is needed because the text begins with a zero byte. Other raw strings here
    // follow the same scheme.
    gray1.raw = std::string("\0\xb0", 2);  // 1011 0000
    png_craft::Png palette;
    palette.width = 2;
    palette.colorType = 3;
    palette.raw = std::string("\0\0\1", 3);
    // Two palette entries, red and green, but only one transparency byte. Entry 0 gets alpha 128,
    // and entry 1, having none, must come out opaque.
    palette.beforeImage = {png_craft::chunk("PLTE", std::string("\xff\0\0\0\xff\0", 6)),
                           png_craft::chunk("tRNS", "\x80"),
                           png_craft::chunk("tEXt", std::string("Comment\0made in a test", 22))};
    png_craft::Png grayAlpha;
    grayAlpha.colorType = 4;
    grayAlpha.raw = std::string("\0\x64\x32", 3);

    // The expected pixels are always four bytes each, whatever the file's layout: grey is copied
    // to all three colours, and formats without alpha get 255.
    struct Case {
        const char* what;
        std::string file;
        int w, h;
        std::vector<uint8_t> rgba;
    } cases[] = {
        {"RGBA 8-bit", smallRgba().bytes(), 3, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,  //
                                                   255, 255, 0, 255, 0, 255, 255, 128, 10, 20, 30, 40}},
        {"grey 1-bit", gray1.bytes(), 8, 1, {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                             0,   0,   0,   255, 0, 0, 0, 255, 0,   0,   0,   255, 0,   0,   0,   255}},
        {"palette with transparency and text", palette.bytes(), 2, 1, {255, 0, 0, 128, 0, 255, 0, 255}},
        {"grey with alpha", grayAlpha.bytes(), 1, 1, {100, 100, 100, 50}},
        // 0x8080 and 0xffff scale to 128 and 255 exactly; 0x1234 is 18.1 and 0x4000 63.75 of 255.
        {"16-bit RGB interlaced",
         libpngRgb16Interlaced(3, 3, {0x0000, 0x8080, 0xffff, 0x1234, 0x4000, 0x0000, 0xffff, 0xffff, 0xffff,  //
                                      0x8080, 0x8080, 0x8080, 0x0000, 0x0000, 0x0000, 0x1234, 0x1234, 0x1234,  //
                                      0xffff, 0x0000, 0x0000, 0x0000, 0xffff, 0x0000, 0x0000, 0x0000, 0xffff}),
         3, 3, {0,   128, 255, 255, 18,  64, 0,  255, 255, 255, 255, 255,  //
                128, 128, 128, 255, 0,   0,  0,  255, 18,  18,  18,  255,  //
                255, 0,   0,   255, 0,   255, 0, 255, 0,   0,   255, 255}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto image = ImageDecoder::decodeRgba(span(c.file), &error);
        // Has to be an ASSERT, since the image is dereferenced next. The decoder's own message is
        // printed to explain a failure.
        ASSERT_TRUE(image) << c.what << ": " << error;
        EXPECT_EQ(image->width, c.w) << c.what;
        EXPECT_EQ(image->height, c.h) << c.what;
        EXPECT_EQ(image->pixels, c.rgba) << c.what;
    }
}

TEST(ImageDecoder, ValidJpegsDecodeCloseToTheirColours) {
    std::vector<uint8_t> grey(8 * 8, 77);
    struct Case {
        const char* what;
        std::string file;
        int size;
    } cases[] = {
        {"baseline colour", quadrantJpeg(), 16},
        {"progressive colour", quadrantJpeg(true), 16},
        {"greyscale", libjpegFile(8, 8, 1, grey, false), 8},
        // A lost end marker after the last scan loses no pixel.
        {"without its end marker", quadrantJpeg().substr(0, quadrantJpeg().size() - 2), 16},
    };
    for (const Case& c : cases) {
        std::string error;
        auto image = ImageDecoder::decodeRgba(span(c.file), &error);
        ASSERT_TRUE(image) << c.what << ": " << error;
        ASSERT_EQ(image->width, c.size) << c.what;
        ASSERT_EQ(image->height, c.size) << c.what;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                const uint8_t* px = &image->pixels[(size_t(y) * size_t(c.size) + size_t(x)) * 4];
                // The size doubles as the choice of reference: the 8 x 8 case is flat grey 77, the
                // 16 x 16 ones use the quadrants.
                const uint8_t* want = c.size == 8 ? nullptr : kQuadrants[(y / 8) * 2 + x / 8];
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(px[k], want ? want[k] : 77, 4) << c.what << " at " << x << "," << y << " channel " << k;
                EXPECT_EQ(px[3], 255) << c.what;
            }
    }
}

TEST(ImageDecoder, DamagedOversizedAndForeignFilesAreRefusedWithAReason) {
    const std::string png = smallRgba().bytes();
    const std::string jpeg = quadrantJpeg();
    png_craft::Png badAdler = smallRgba();
    badAdler.adlerDelta = 1;
    png_craft::Png shortData = smallRgba();
    // The rows are shortened before compression, so the stream itself is sound but unpacks to
    // three bytes fewer than the header calls for.
    shortData.raw.resize(shortData.raw.size() - 3);
    png_craft::Png withText = smallRgba();
    withText.beforeImage = {png_craft::chunk("tEXt", std::string("Title\0x", 7))};
    const size_t sos = findMarker(jpeg, 0xda);

    // The size rows test separate limits. 8193 x 1 has few pixels but exceeds the side cap, while
    // 8192 x 8192 meets that cap and fails on its 67108864 pixels. For the largest allowed sides
    // the product is close to 2^62, so a check done in 32 bits would wrap and could let it
    // through.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"nothing", "", "no image data"},
        {"16-bit PNM", std::string("P6\n1 1\n65535\n") + std::string("\x12\x34\x56\x78\x9a\xbc", 6), "not a PNG or JPEG"},
        {"PNM of 0 x 0", "P6 0 0\n255\n", "not a PNG or JPEG"},
        {"GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00", "not a PNG or JPEG"},
        {"PNG of 0 x 0", withIhdrSize(smallRgba(), 0, 0), "IHDR"},
        {"PNG of a negative width", withIhdrSize(smallRgba(), 0x80000000u, 2), "out of range"},
        {"PNG declaring 12000 x 12000", withIhdrSize(smallRgba(), 12000, 12000), "12000x12000 pixels is too large"},
        {"PNG over the side cap", withIhdrSize(smallRgba(), 8193, 1), "8193x1 pixels is too large"},
        {"PNG over the pixel budget", withIhdrSize(smallRgba(), 8192, 8192), "8192x8192 pixels is too large"},
        {"PNG of the largest size the format allows", withIhdrSize(smallRgba(), 0x7fffffff, 0x7fffffff), "too large"},
        {"PNG with a bad header CRC", withBadCrc(png, "IHDR"), "CRC"},
        {"PNG with a bad image data CRC", withBadCrc(png, "IDAT"), "CRC"},
        {"PNG with a bad text CRC", withBadCrc(withText.bytes(), "tEXt"), "CRC"},
        {"PNG with a bad zlib checksum", badAdler.bytes(), "data check"},
        {"PNG short of image data", shortData.bytes(), "bad PNG"},
        {"PNG without its end chunk", png.substr(0, png_craft::findChunk(png, "IEND")), "cut short"},
        {"PNG cut inside its image data", png.substr(0, png_craft::findChunk(png, "IDAT") + 20), "cut short"},
        {"JPEG with an over-full Huffman table", withOverfullHuffmanTable(jpeg), "Huffman"},
        {"JPEG declaring 12000 x 12000", withJpegSize(jpeg, 12000, 12000), "12000x12000 pixels is too large"},
        {"JPEG of height 0", withJpegSize(jpeg, 16, 0), "bad JPEG"},
        {"JPEG cut inside its scan", jpeg.substr(0, sos + 40), "cut short"},
        {"JPEG cut inside its header", jpeg.substr(0, 30), "bad JPEG"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ImageDecoder::decodeRgba(span(c.bytes), &error)) << c.what;
        // Matching a part of the message shows that the file was refused for the intended fault
        // and not for some earlier one.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// Every prefix short of the whole file is refused, and none reads out of bounds
// (the sanitizer run watches).
TEST(ImageDecoder, EveryTruncationIsRefused) {
    const std::string png = smallRgba().bytes();
    for (size_t n = 0; n < png.size(); ++n)
        EXPECT_FALSE(ImageDecoder::decodeRgba(span(png.substr(0, n)))) << "PNG cut at " << n;
    // The same bytes uncut must decode, or the loop above would prove nothing.
    EXPECT_TRUE(ImageDecoder::decodeRgba(span(png)));
    // A JPEG can lose its end marker and still be whole; any other cut is refused.
    const std::string jpeg = quadrantJpeg();
    // The longest prefix tried is three bytes short of the file. Two bytes short is the missing
    // end marker, which another test expects to be accepted. Adding to n rather than subtracting
    // from size() avoids unsigned wraparound.
    for (size_t n = 0; n + 2 < jpeg.size(); ++n)
        EXPECT_FALSE(ImageDecoder::decodeRgba(span(jpeg.substr(0, n)))) << "JPEG cut at " << n;
}
