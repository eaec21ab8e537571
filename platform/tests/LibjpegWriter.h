#pragma once
// Test helper: JPEG files written directly with libjpeg, for what our own encoder does not write (other colour
// spaces, progressive files) and for files whose headers lie about their picture.
#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

// A JPEG file written directly with libjpeg, for the colour spaces our own encoder does not write.
// pixel(x, y, out) fills the components of one pixel.
inline QByteArray WriteWithLibjpeg(int width, int height, int components, J_COLOR_SPACE in, J_COLOR_SPACE stored,
                            bool adobeMarker, const std::function<void(int, int, unsigned char*)>& pixel,
                            bool progressive = false) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = in;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, stored);
    cinfo.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(width * components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixel(x, y, &row[size_t(x * components)]);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// The frame header's height and width follow its marker (FF C0 baseline, FF C2 progressive), its length (2)
// and its precision (1).
inline QByteArray WithDeclaredSize(QByteArray file, int width, int height) {
    qsizetype sof = file.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0) sof = file.indexOf(QByteArray("\xFF\xC2", 2));
    if (sof < 0) return file;
    file[sof + 5] = char(height >> 8);
    file[sof + 6] = char(height & 0xFF);
    file[sof + 7] = char(width >> 8);
    file[sof + 8] = char(width & 0xFF);
    return file;
}
