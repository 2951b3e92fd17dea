/*
 * Decodes PNG and JPEG bytes into the RGBA8 pixels of an Image, and encodes such pixels back. The
 * Init methods empty the image first and the decoders fill its fields only after the last step has
 * succeeded, so a failure leaves it empty. libjpeg and the libpng writer report errors with a long
 * jump, which RunJpegStep and WritePng turn into a false result plus a message for the caller to
 * log. The encoders work on plain memory buffers and replace the caller's output only on success;
 * SaveToFile picks one of them by extension and then writes the file.
 */
#include "engine/render/Image.h"

#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// `mgr` must stay the first member: libjpeg only knows a pointer to it, and JpegErrorExit casts
// that pointer back to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which ends the process. It must not return, as libjpeg does
// not expect to go on after a fatal error; the text is formatted before the jump, while the
// library's error state is still at hand.
void JpegErrorExit(j_common_ptr info) {
    JpegError* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    longjmp(err->jump, 1);
}

// Swallows warnings and trace messages, so a picture with damage libjpeg can recover from still
// counts as decoded.
void JpegSilent(j_common_ptr, int) {}

// libjpeg reports errors by jumping out of the library. The jump lands in this one frame, which
// holds no C++ object and changes nothing between setjmp and the call, and the steps it runs
// keep their C++ objects (the pixel buffers) in the caller's frame, which the jump never
// leaves. So no destructor is skipped and no local is left indeterminate.
using JpegStep = void (*)(void* context);
__attribute__((noinline)) bool RunJpegStep(JpegError& err, JpegStep step, void* context) {
    // The jump buffer is valid only while this frame is alive, so it is set anew for each step,
    // and libjpeg calls that may raise an error belong inside a step.
    if (setjmp(err.jump)) return false;
    step(context);
    return true;
}

// State shared between _DecodeJpeg and its steps, passed as the `void*` context. The pointers are
// borrowed: the input belongs to the caller, the two buffers to vectors in _DecodeJpeg.
struct JpegDecoding {
    jpeg_decompress_struct info;
    const uint8_t* data;
    size_t size;
    uint8_t* pixels;  // output_width * output_height * 4, filled row by row
    uint8_t* row;     // output_width * 3
};

// The same for EncodeJpeg. `buffer` and `size` are filled in by libjpeg's memory destination;
// `row` is borrowed scratch space for one line without alpha.
struct JpegEncoding {
    jpeg_compress_struct info;
    const uint8_t* rgba;
    int width, height, quality;
    unsigned char* buffer;
    unsigned long size;
    uint8_t* row;  // width * 3
};

struct PngWriteError {
    char message[200];
};

// Must not return either: it cuts the message to fit its 200 bytes and jumps to the setjmp in
// WritePng.
void PngWriteFailed(png_structp png, png_const_charp message) {
    auto* err = static_cast<PngWriteError*>(png_get_error_ptr(png));
    std::snprintf(err->message, sizeof err->message, "%s", message);
    png_longjmp(png, 1);
}

void PngWriteWarning(png_structp, png_const_charp) {}

// Called by libpng for each piece of output; the pieces arrive in file order, so appending them
// builds the complete file.
void PngAppend(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    sink->insert(sink->end(), data, data + length);
}

// libpng reports write errors by jumping back here. This frame holds no C++ object and changes
// nothing it reads after the jump (`png` and `info` are set before setjmp); the rows come from
// the caller's buffer and the bytes go to the caller's vector, both outside the jump.
// With `whitePalette`, `pixels` holds one alpha byte a pixel, written as indices into that
// 256-entry palette of white (`png_color`s) with transparency 0 to 255; otherwise RGBA.
__attribute__((noinline)) bool WritePng(const uint8_t* pixels, int width, int height, int level,
                                        const png_color* whitePalette, const png_byte* alphas,
                                        std::vector<uint8_t>* sink, PngWriteError* err) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, err, PngWriteFailed, PngWriteWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // One exit serves both a failed info allocation and a later error. setjmp comes after both
    // structs exist, so a jump finds the pointers it has to free.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, PngAppend, nullptr);
    // A negative level leaves zlib's default in place; anything above 9 is lowered to 9.
    if (level >= 0) png_set_compression_level(png, level > 9 ? 9 : level);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 whitePalette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (whitePalette) {
        png_set_PLTE(png, info, whitePalette, 256);
        png_set_tRNS(png, info, alphas, 256, nullptr);
    }
    // Writes the chunks that precede the pixels, so the header, palette and transparency have to
    // be set before this call.
    png_write_info(png, info);
    // Input rows are tightly packed: a width of 512 gives 512 bytes a row with the palette and
    // 2048 as RGBA.
    const size_t rowBytes = size_t(width) * (whitePalette ? 1 : 4);
    for (int y = 0; y < height; ++y) png_write_row(png, pixels + size_t(y) * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Bounds both sides before anything is allocated from them: 8192 x 8192 x 4 is 268435456 bytes,
// which still fits an int. An unsigned size too big for `long` turns negative and is refused as
// well.
bool SideOk(long w, long h) { return w > 0 && h > 0 && w <= Image::MAX_SIDE && h <= Image::MAX_SIDE; }

std::string LowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "a.b/file" has no extension, while
    // "a.b/Pic.PNG" gives "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

}  // namespace

void Image::_Clear() {
    _width = _height = 0;
    _hasAlpha = false;
    _format = EFormat::UNKNOWN;
    _data.clear();
}

// Looks only at the leading bytes, so a wrong file extension does not matter. Null or too short
// input gives UNKNOWN.
Image::EFormat Image::DetectFormat(const uint8_t* data, size_t size) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (data && size >= 8 && std::memcmp(data, png, 8) == 0) return EFormat::PNG;
    if (data && size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return EFormat::JPEG;
    return EFormat::UNKNOWN;
}

// A file that cannot be read also empties the image, rather than leaving the previous picture in
// it.
bool Image::InitWithFile(const std::string& file) {
    std::vector<uint8_t> bytes;
    if (!FileUtils::Get().GetDataFromFile(file, bytes)) {
        _Clear();
        LogWarning("image", "could not read image %s", file.c_str());
        return false;
    }
    return InitWithData(bytes.data(), bytes.size(), file);
}

bool Image::InitWithData(const uint8_t* data, size_t size, const std::string& nameForLog) {
    _Clear();
    switch (DetectFormat(data, size)) {
        case EFormat::PNG:
            return _DecodePng(data, size, nameForLog);
        case EFormat::JPEG:
            return _DecodeJpeg(data, size, nameForLog);
        default:
            LogWarning("image", "unknown image format %s", nameForLog.c_str());
            return false;
    }
}

// The pixels must not come from this image's own buffer, because it is cleared before the copy.
// Alpha is reported as present without looking at the pixels.
bool Image::InitWithRawData(const uint8_t* rgba, int width, int height) {
    _Clear();
    if (!rgba || !SideOk(width, height)) {
        LogWarning("image", "invalid raw image %dx%d", width, height);
        return false;
    }
    _data.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    _width = width;
    _height = height;
    _hasAlpha = true;
    return true;
}

bool Image::_DecodePng(const uint8_t* data, size_t size, const std::string& name) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        LogWarning("image", "could not decode png %s: %s", name.c_str(), image.message);
        return false;
    }
    if (!SideOk(image.width, image.height)) {
        LogWarning("image", "image too large %s: %ux%u", name.c_str(), image.width, image.height);
        png_image_free(&image);
        return false;
    }
    // Has to be read before the next line overwrites `format`, which until then describes the file
    // and from there on the wanted output.
    bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on `format`, so the buffer is sized after RGBA has been chosen: width
    // * height * 4 bytes.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first, which is the layout GetPixel
    // relies on.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        LogWarning("image", "could not decode png %s: %s", name.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    _width = static_cast<int>(image.width);
    _height = static_cast<int>(image.height);
    _hasAlpha = alpha;
    _format = EFormat::PNG;
    _data.swap(pixels);
    return true;
}

bool Image::_DecodeJpeg(const uint8_t* data, size_t size, const std::string& name) {
    JpegError err;
    JpegDecoding d;
    std::memset(&d, 0, sizeof d);  // destroying a struct that was never created is then harmless
    d.data = data;
    d.size = size;
    // The error manager must be in place before the decoder is created, since creating it can
    // already fail. jpeg_std_error fills in all the handlers, so the two replacements come after
    // it.
    d.info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilent;
    // Common exit for a step that jumped out: by then JpegErrorExit has written err.message.
    auto fail = [&] {
        jpeg_destroy_decompress(&d.info);
        LogWarning("image", "could not decode jpeg %s: %s", name.c_str(), err.message);
        return false;
    };
    // The steps are lambdas without captures, because only those convert to the plain function
    // pointer RunJpegStep takes; all they need comes through the context.
    auto header = [](void* c) {
        auto& d = *static_cast<JpegDecoding*>(c);
        jpeg_create_decompress(&d.info);
        jpeg_mem_src(&d.info, d.data, static_cast<unsigned long>(d.size));
        jpeg_read_header(&d.info, TRUE);
    };
    if (!RunJpegStep(err, header, &d)) return fail();
    if (!SideOk(d.info.image_width, d.info.image_height)) {
        LogWarning("image", "image too large %s: %ux%u", name.c_str(), d.info.image_width, d.info.image_height);
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    // Goes between reading the header, which sets a default colour space, and starting the
    // decoder, which uses this one. A source libjpeg cannot convert to RGB fails in the start
    // step.
    d.info.out_color_space = JCS_RGB;
    if (!RunJpegStep(err, [](void* c) { jpeg_start_decompress(&static_cast<JpegDecoding*>(c)->info); }, &d))
        return fail();
    // The output size is known only once decompression has started, so the buffers are allocated
    // here, between two steps and outside any jump.
    const size_t w = d.info.output_width, h = d.info.output_height;
    std::vector<uint8_t> pixels(w * h * 4);
    std::vector<uint8_t> row(w * 3);
    d.pixels = pixels.data();
    d.row = row.data();
    auto scanlines = [](void* c) {
        auto& d = *static_cast<JpegDecoding*>(c);
        const size_t w = d.info.output_width;
        while (d.info.output_scanline < d.info.output_height) {
            // Taken before the read, because jpeg_read_scanlines advances output_scanline. With w
            // = 100, row 1 starts at byte 400 of `pixels`.
            size_t y = d.info.output_scanline;
            JSAMPROW rows[1] = {d.row};
            if (jpeg_read_scanlines(&d.info, rows, 1) != 1) break;
            uint8_t* out = d.pixels + y * w * 4;
            for (size_t x = 0; x < w; ++x) {
                out[x * 4 + 0] = d.row[x * 3 + 0];
                out[x * 4 + 1] = d.row[x * 3 + 1];
                out[x * 4 + 2] = d.row[x * 3 + 2];
                out[x * 4 + 3] = 255;
            }
        }
        // Raises an error if rows are still outstanding, so leaving the loop early ends as a
        // failed decode and not as a half-filled picture.
        jpeg_finish_decompress(&d.info);
    };
    if (!RunJpegStep(err, scanlines, &d)) return fail();
    jpeg_destroy_decompress(&d.info);
    _width = static_cast<int>(w);
    _height = static_cast<int>(h);
    _hasAlpha = false;
    _format = EFormat::JPEG;
    _data.swap(pixels);
    return true;
}

uint32_t Image::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    const uint8_t* p = &_data[(static_cast<size_t>(y) * _width + x) * 4];
    // Packed as 0xRRGGBBAA: opaque red is 0xFF0000FF.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool Image::EncodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, int compressionLevel) {
    if (!rgba || !SideOk(width, height)) return false;
    std::vector<uint8_t> bytes;
    // Zeroed so that the message is an empty string if libpng fails before its error handler has
    // run.
    PngWriteError err{};
    if (!WritePng(rgba, width, height, compressionLevel, nullptr, nullptr, &bytes, &err)) {
        LogWarning("image", "could not encode png: %s", err.message);
        return false;
    }
    out.swap(bytes);
    return true;
}

bool Image::EncodeWhitePng(const uint8_t* alpha, int width, int height, std::vector<uint8_t>& out,
                           int compressionLevel) {
    if (!alpha || !SideOk(width, height)) return false;
    png_color palette[256];
    png_byte alphas[256];
    // Entry i is white with alpha i, so an alpha byte serves unchanged as its own palette index:
    // 128 selects white at alpha 128.
    for (int i = 0; i < 256; ++i) {
        palette[i] = png_color{255, 255, 255};
        alphas[i] = png_byte(i);
    }
    std::vector<uint8_t> bytes;
    PngWriteError err{};
    if (!WritePng(alpha, width, height, compressionLevel, palette, alphas, &bytes, &err)) {
        LogWarning("image", "could not encode png: %s", err.message);
        return false;
    }
    out.swap(bytes);
    return true;
}

// Colours are copied as they are, not blended by alpha: a fully transparent red pixel comes out
// plain red.
bool Image::EncodeJpeg(const uint8_t* rgba, int width, int height, int quality, std::vector<uint8_t>& out) {
    if (!rgba || !SideOk(width, height)) return false;
    JpegError err;
    JpegEncoding e;
    std::memset(&e, 0, sizeof e);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    e.rgba = rgba;
    e.width = width;
    e.height = height;
    // Quality is clamped to 1..100, so 0 becomes 1 and 150 becomes 100.
    e.quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
    // A null buffer makes jpeg_mem_dest allocate its own with malloc, which is why it is released
    // with std::free below.
    e.buffer = nullptr;
    e.size = 0;
    e.row = row.data();
    e.info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilent;
    auto encode = [](void* c) {
        auto& e = *static_cast<JpegEncoding*>(c);
        jpeg_create_compress(&e.info);
        jpeg_mem_dest(&e.info, &e.buffer, &e.size);
        e.info.image_width = static_cast<JDIMENSION>(e.width);
        e.info.image_height = static_cast<JDIMENSION>(e.height);
        e.info.input_components = 3;
        e.info.in_color_space = JCS_RGB;
        // Derives its settings from in_color_space, so that has to be set first; the quality
        // follows because the defaults would overwrite it.
        jpeg_set_defaults(&e.info);
        jpeg_set_quality(&e.info, e.quality, TRUE);
        jpeg_start_compress(&e.info, TRUE);
        // jpeg_write_scanlines advances next_scanline, which both selects the source row and ends
        // the loop.
        while (e.info.next_scanline < e.info.image_height) {
            const uint8_t* in = e.rgba + static_cast<size_t>(e.info.next_scanline) * e.width * 4;
            for (int x = 0; x < e.width; ++x) {
                e.row[x * 3 + 0] = in[x * 4 + 0];
                e.row[x * 3 + 1] = in[x * 4 + 1];
                e.row[x * 3 + 2] = in[x * 4 + 2];
            }
            JSAMPROW rows[1] = {e.row};
            jpeg_write_scanlines(&e.info, rows, 1);
        }
        jpeg_finish_compress(&e.info);
    };
    bool ok = RunJpegStep(err, encode, &e);
    jpeg_destroy_compress(&e.info);
    // The encoded bytes live outside the compressor, so they can still be copied after it is
    // destroyed.
    if (ok) out.assign(e.buffer, e.buffer + e.size);
    std::free(e.buffer);
    if (!ok) LogWarning("image", "could not encode jpeg: %s", err.message);
    return ok;
}

// The whole file is encoded in memory first, so an encoding error never touches an existing file
// at `path`.
bool Image::SaveToFile(const std::string& path, int jpegQuality) const {
    if (!IsValid()) {
        LogWarning("image", "could not save empty image %s", path.c_str());
        return false;
    }
    std::string ext = LowerExtension(path);
    std::vector<uint8_t> bytes;
    bool ok;
    if (ext == "png")
        ok = EncodePng(_data.data(), _width, _height, bytes);
    else if (ext == "jpg" || ext == "jpeg")
        ok = EncodeJpeg(_data.data(), _width, _height, jpegQuality, bytes);
    else {
        LogWarning("image", "unknown image extension %s", path.c_str());
        return false;
    }
    if (!ok || !FileUtils::Get().WriteDataToFileAtomic(bytes, path)) {
        LogError("image", "could not save image %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
