#include "engine/core/image_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

// Both libraries report fatal errors by longjmp. Each decode is split so the
// frame that calls setjmp owns nothing with a destructor: every buffer lives
// in a job object one frame up, which longjmp never skips.

namespace engine {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool fitsBudget(uint64_t w, uint64_t h) {
    return w <= uint64_t(ImageDecoder::kMaxDimension) && h <= uint64_t(ImageDecoder::kMaxDimension) &&
           w * h <= uint64_t(ImageDecoder::kMaxPixels);
}

std::string sizeText(uint64_t w, uint64_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// ---- PNG ---------------------------------------------------------------------

struct PngJob {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    RgbaImage* out = nullptr;
    std::vector<png_bytep> rows;
    std::string error;
};

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    if (job->error.empty()) job->error = std::string("bad PNG: ") + (message ? message : "unknown error");
    png_longjmp(png, 1);  // to the setjmp in decodePngSteps; libpng would print the message first
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep to, size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (count > job->bytes.size() - job->pos) png_error(png, "file cut short");
    std::memcpy(to, job->bytes.data() + job->pos, count);
    job->pos += count;
}

// Colour management and text are of no use to a game texture, and their
// chunks are where real files most often carry harmless damage; they are
// skipped unread (their CRCs are still checked).
const png_byte kIgnoredChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                  "sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";

bool decodePngSteps(PngJob& job) {
    png_structp png = job.png;
    png_infop info = job.info;
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, &job, pngRead);
    // A damaged checksum anywhere means the bytes are not the image that was written.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_IGNORE_ADLER32)
    png_set_option(png, PNG_IGNORE_ADLER32, 0);  // a flag: 0 keeps the check on
#endif
    // The zlib checksum is only verified after the last row, where libpng
    // reports a mismatch as a "benign" error; make it fatal.
    png_set_benign_errors(png, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, int(sizeof kIgnoredChunks / 5));
    // Our own cap (with its own message) decides; libpng's would say less.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);

    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &w, &h, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (w == 0 || h == 0) {
        job.error = "image of " + sizeText(w, h) + " pixels is empty";
        return false;
    }
    if (!fitsBudget(w, h)) {
        job.error = "image of " + sizeText(w, h) + " pixels is too large";
        return false;
    }

    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTrns) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        job.error = "bad PNG: unexpected pixel layout";
        return false;
    }

    job.out->width = int(w);
    job.out->height = int(h);
    job.out->pixels.resize(size_t(w) * h * 4);
    job.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) job.rows[y] = job.out->pixels.data() + size_t(y) * w * 4;
    png_read_image(png, job.rows.data());
    // Reads on to the end chunk: a file cut after its pixel data, or with a
    // bad zlib checksum, fails here.
    png_read_end(png, nullptr);
    return true;
}

bool decodePng(std::span<const uint8_t> bytes, RgbaImage& out, std::string& error) {
    PngJob job;
    job.bytes = bytes;
    job.out = &out;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
    if (!job.png) {
        error = "out of memory";
        return false;
    }
    job.info = png_create_info_struct(job.png);
    bool ok = job.info && decodePngSteps(job);
    png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    if (!ok) error = job.error.empty() ? "bad PNG" : job.error;
    return ok;
}

// ---- JPEG --------------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr base;
    jmp_buf jump;
    bool rowsDone = false;
    char message[JMSG_LENGTH_MAX + 32] = {0};
};

[[noreturn]] void jpegFail(j_common_ptr cinfo, const char* text) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "bad JPEG: %s", text);
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    jpegFail(cinfo, text);
}

// libjpeg carries on past the end of the data and paints the missing rows
// grey; an image cut short is refused instead.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && !errors->rowsDone)
        jpegFail(cinfo, "file cut short");
}

struct JpegJob {
    std::span<const uint8_t> bytes;
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    RgbaImage* out = nullptr;
    std::string error;
};

bool decodeJpegSteps(JpegJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (setjmp(job.errors.jump)) {
        job.error = job.errors.message;
        return false;
    }
    jpeg_mem_src(&cinfo, job.bytes.data(), static_cast<unsigned long>(job.bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    const JDIMENSION w = cinfo.image_width, h = cinfo.image_height;
    if (w == 0 || h == 0) {
        job.error = "image of " + sizeText(w, h) + " pixels is empty";
        return false;
    }
    if (!fitsBudget(w, h)) {
        job.error = "image of " + sizeText(w, h) + " pixels is too large";
        return false;
    }
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != w || cinfo.output_height != h || cinfo.output_components != 4) {
        job.error = "bad JPEG: unexpected pixel layout";
        return false;
    }
    job.out->width = int(w);
    job.out->height = int(h);
    job.out->pixels.resize(size_t(w) * h * 4);
    while (cinfo.output_scanline < h) {
        JSAMPROW row = job.out->pixels.data() + size_t(cinfo.output_scanline) * w * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    job.errors.rowsDone = true;
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool decodeJpeg(std::span<const uint8_t> bytes, RgbaImage& out, std::string& error) {
    if (bytes.size() > 0xffffffffu) {
        error = "image data too large";
        return false;
    }
    // A file that lost only its end marker is whole. Given the marker back,
    // the decoder stops cleanly at the end of the last scan, and warns only
    // where scan data is really missing (it reads ahead, so without the marker
    // it would warn at the end of every such file).
    std::vector<uint8_t> withEnd;
    if (bytes.size() < 2 || bytes[bytes.size() - 2] != 0xff || bytes.back() != 0xd9) {
        withEnd.reserve(bytes.size() + 2);
        withEnd.assign(bytes.begin(), bytes.end());
        withEnd.push_back(0xff);
        withEnd.push_back(0xd9);
        bytes = withEnd;
    }
    JpegJob job;
    job.bytes = bytes;
    job.out = &out;
    job.cinfo.err = jpeg_std_error(&job.errors.base);
    job.errors.base.error_exit = jpegErrorExit;
    job.errors.base.emit_message = jpegEmitMessage;
    jpeg_create_decompress(&job.cinfo);
    bool ok = decodeJpegSteps(job);
    jpeg_destroy_decompress(&job.cinfo);
    if (!ok) error = job.error.empty() ? "bad JPEG" : job.error;
    return ok;
}

}  // namespace

std::optional<RgbaImage> ImageDecoder::decodeRgba(std::span<const uint8_t> bytes, std::string* error) {
    std::string why;
    RgbaImage image;
    bool ok = false;
    if (bytes.empty()) {
        why = "no image data";
    } else if (bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, 8) == 0) {
        ok = decodePng(bytes, image, why);
    } else if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) {
        ok = decodeJpeg(bytes, image, why);
    } else {
        why = "not a PNG or JPEG image";
    }
    if (!ok) {
        if (error) *error = std::move(why);
        return std::nullopt;
    }
    return image;
}

}  // namespace engine
