#include "Jpeg.h"

#include "Exceptions.h"
#include "FileBytes.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace platform {

namespace {

// ---- libjpeg core ----
// libjpeg reports errors through a callback that must not return; ours longjmps back to the routine that
// called libjpeg. Each such routine below is written as C: no object with a destructor lives in its frame,
// it touches C++ only through callbacks that return normally, and it hands its outcome back as plain data.

// A progressive file may hold any number of scans, each of which makes the decoder go over the whole picture
// again; real files have a dozen, and this limit keeps a crafted one from taking minutes.
constexpr int kMaxScans = 500;

enum JpegStatus { kJpegOk, kJpegFailed, kJpegNoMemory, kJpegNeedsMore };

struct JpegOutcome {
    JpegStatus status;
    int code;  // libjpeg's message code
    char message[JMSG_LENGTH_MAX];
};

struct JpegErrorManager {
    jpeg_error_mgr pub;  // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    JpegOutcome* outcome;
    bool dataEnded;
};

[[noreturn]] void FailJpeg(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    err->outcome->status = kJpegFailed;
    err->outcome->code = err->pub.msg_code;
    (*err->pub.format_message)(cinfo, err->outcome->message);
    std::longjmp(err->jump, 1);
}

void ErrorExit(j_common_ptr cinfo) { FailJpeg(cinfo); }

void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    // At the end of the data the source hands the decoder an end marker. A file that lacks only that marker
    // decodes whole; when the decoder then still wants data, the file was cut short, and decoding on would
    // invent the rest of the picture.
    if (err->pub.msg_code == JWRN_JPEG_EOF) {
        err->dataEnded = true;
    } else if (err->dataEnded) {
        err->pub.msg_code = JWRN_JPEG_EOF;
        FailJpeg(cinfo);
    }
    // Other corrupt-data warnings: the decoder resynchronises and the picture shows what is there.
    err->pub.num_warnings++;
}

void OutputMessage(j_common_ptr) {}  // nothing is ever printed

void LimitScans(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxScans) return;
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    err->outcome->status = kJpegFailed;
    err->outcome->code = 0;
    std::snprintf(err->outcome->message, JMSG_LENGTH_MAX, "Too many scans in a progressive JPEG file (more than %d)",
                  kMaxScans);
    std::longjmp(err->jump, 1);
}

jpeg_error_mgr* InstallErrors(JpegErrorManager* err, JpegOutcome* outcome) {
    outcome->status = kJpegOk;
    outcome->code = 0;
    outcome->message[0] = '\0';
    jpeg_std_error(&err->pub);
    err->pub.error_exit = ErrorExit;
    err->pub.emit_message = EmitMessage;
    err->pub.output_message = OutputMessage;
    err->outcome = outcome;
    err->dataEnded = false;
    return &err->pub;
}

[[noreturn]] void FailWith(j_common_ptr cinfo, JpegStatus status, const char* message) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    err->outcome->status = status;
    err->outcome->code = 0;
    std::snprintf(err->outcome->message, JMSG_LENGTH_MAX, "%s", message);
    std::longjmp(err->jump, 1);
}

// Refuses, before any pixel memory is taken, a picture whose declared size the data after its first scan
// header cannot hold. Huffman coding spends at least one bit on every 8 x 8 block that a scan codes: in a
// sequential scan its DC code (and its end-of-block code), in a progressive file's first scan, which the
// standard requires to be a DC scan, its DC code or its refinement bit; no code is shorter than one bit. So the
// bytes left after the first scan's header, everything up to the end of the file, must be at least the blocks
// of the components in that scan divided by 8 (counted without the padding blocks of an interleaved scan, so
// the bound stays low). Real files spend 2 bits and more on a block of flat colour; a file that cannot pass
// declares a picture that is not there, and decoding it would only invent it. Arithmetic coding can spend a
// fraction of a bit on a block, so its files are not judged by this rule.
void CheckFirstScanFits(j_decompress_ptr cinfo, unsigned long long available) {
    if (cinfo->arith_code) return;
    if (cinfo->progressive_mode && cinfo->Ss != 0)
        FailWith(reinterpret_cast<j_common_ptr>(cinfo), kJpegFailed,
                 "Corrupt JPEG data: the first scan of a progressive file is not a DC scan");
    unsigned long long blocks = 0;
    for (int i = 0; i < cinfo->comps_in_scan; ++i)
        blocks += (unsigned long long)cinfo->cur_comp_info[i]->width_in_blocks * cinfo->cur_comp_info[i]->height_in_blocks;
    if (blocks <= available * 8) return;
    char message[JMSG_LENGTH_MAX];
    std::snprintf(message, sizeof message, "Corrupt JPEG data: %llu bytes of scan data cannot hold a %u x %u picture",
                  available, cinfo->image_width, cinfo->image_height);
    FailWith(reinterpret_cast<j_common_ptr>(cinfo), kJpegFailed, message);
}

// Judges the declared size once the headers are read, before the decoder sets up anything of that size: a
// picture whose bitmap would exceed kMaxBitmapBytes is refused as too large (a progressive file's coefficients
// take more memory than its pixels), then one whose data cannot hold it as damaged (CheckFirstScanFits).
void JudgeDeclaredSize(j_decompress_ptr cinfo, unsigned long long available) {
    const unsigned long long stride = ((unsigned long long)cinfo->image_width * 3 + 3) & ~3ULL;
    if (stride * cinfo->image_height > (unsigned long long)kMaxBitmapBytes)
        FailWith(reinterpret_cast<j_common_ptr>(cinfo), kJpegNoMemory, "The picture is too large to hold");
    CheckFirstScanFits(cinfo, available);
}

// The first bytes of a longer file: when the headers go on past them, the reading stops with kJpegNeedsMore.
void InitPrefix(j_decompress_ptr) {}
boolean FillPrefix(j_decompress_ptr cinfo) {
    FailWith(reinterpret_cast<j_common_ptr>(cinfo), kJpegNeedsMore, "The headers go on past the bytes read");
}
void SkipPrefix(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    if (static_cast<unsigned long>(count) > cinfo->src->bytes_in_buffer) FillPrefix(cinfo);
    cinfo->src->next_input_byte += count;
    cinfo->src->bytes_in_buffer -= static_cast<size_t>(count);
}
void TermPrefix(j_decompress_ptr) {}

// Reads the headers up to the first scan from data, the first size bytes of a file of fileSize bytes, and
// judges them as the decoder will: the same errors for the same bytes.
void InspectJpegHeader(const unsigned char* data, unsigned long size, unsigned long long fileSize, JpegOutcome* outcome) {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    jpeg_source_mgr prefix;
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&prefix, 0, sizeof prefix);
    cinfo.err = InstallErrors(&err, outcome);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_create_decompress(&cinfo);
    if (size >= fileSize) {
        jpeg_mem_src(&cinfo, data, size);
    } else {
        prefix.init_source = InitPrefix;
        prefix.fill_input_buffer = FillPrefix;
        prefix.skip_input_data = SkipPrefix;
        prefix.resync_to_restart = jpeg_resync_to_restart;
        prefix.term_source = TermPrefix;
        prefix.next_input_byte = data;
        prefix.bytes_in_buffer = size;
        cinfo.src = &prefix;
    }
    jpeg_read_header(&cinfo, TRUE);
    const unsigned long long scanStart = size - cinfo.src->bytes_in_buffer;
    JudgeDeclaredSize(&cinfo, fileSize > scanStart ? fileSize - scanStart : 0);
    jpeg_destroy_decompress(&cinfo);
}

// Where decoded rows go: prepare makes a width x height target of 24-bit rows and answers its first row and
// the distance between rows, or nullptr when it cannot (too large, no memory). It never throws.
struct RowTarget {
    void* context;
    unsigned char* (*prepare)(void* context, int width, int height, std::ptrdiff_t* stride);
};

void ReadJpegSize(const unsigned char* data, unsigned long size, int* width, int* height, JpegOutcome* outcome) {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = InstallErrors(&err, outcome);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    *width = int(cinfo.image_width);
    *height = int(cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
}

void DecodeJpeg(const unsigned char* data, unsigned long size, const RowTarget* target, long maxMemory,
                JpegOutcome* outcome) {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    jpeg_progress_mgr progress;
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&progress, 0, sizeof progress);
    cinfo.err = InstallErrors(&err, outcome);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    jpeg_create_decompress(&cinfo);
    // Without backing store, a picture whose decoder needs more than this fails cleanly instead.
    cinfo.mem->max_memory_to_use = maxMemory;
    progress.progress_monitor = LimitScans;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    JudgeDeclaredSize(&cinfo, cinfo.src->bytes_in_buffer);

    const int cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // Adobe's files store CMYK inverted (255 = no ink); files without its marker store it plainly.
    const int inverted = cinfo.saw_Adobe_marker;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;  // grey pictures come out as 24-bit BGR too
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    cinfo.do_block_smoothing = TRUE;
    cinfo.dct_method = JDCT_FLOAT;
    cinfo.quantize_colors = FALSE;
    jpeg_start_decompress(&cinfo);

    std::ptrdiff_t stride = 0;
    unsigned char* first = (*target->prepare)(target->context, int(cinfo.output_width), int(cinfo.output_height), &stride);
    if (!first) {
        outcome->status = kJpegNoMemory;
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    if (!cmyk) {
        JSAMPROW rows[16];
        while (cinfo.output_scanline < cinfo.output_height) {
            const JDIMENSION y = cinfo.output_scanline;
            const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - y);
            for (JDIMENSION i = 0; i < count; ++i) rows[i] = first + std::ptrdiff_t(y + i) * stride;
            jpeg_read_scanlines(&cinfo, rows, count);
        }
    } else {
        JSAMPARRAY cmykRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                         cinfo.output_width * 4, 1);
        while (cinfo.output_scanline < cinfo.output_height) {
            unsigned char* out = first + std::ptrdiff_t(cinfo.output_scanline) * stride;
            jpeg_read_scanlines(&cinfo, cmykRow, 1);
            const unsigned char* in = cmykRow[0];
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x, in += 4, out += 3) {
                int c = in[0], m = in[1], yel = in[2], k = in[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yel = 255 - yel;
                    k = 255 - k;
                }
                out[0] = (unsigned char)((yel * k + 127) / 255);
                out[1] = (unsigned char)((m * k + 127) / 255);
                out[2] = (unsigned char)((c * k + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

// The encoder's output: a malloc'ed buffer that grows by doubling. It always holds the one live allocation,
// so its owner frees it after success and failure alike.
struct MemoryDestination {
    jpeg_destination_mgr pub;  // first, so libjpeg's pointer to it is a pointer to the whole
    unsigned char* buffer;
    size_t capacity;
    size_t size;
};

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    dest->capacity = 65536;
    dest->buffer = static_cast<unsigned char*>(std::malloc(dest->capacity));
    if (!dest->buffer) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = dest->capacity;
}

boolean GrowDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    const size_t capacity = dest->capacity * 2;
    auto* grown = static_cast<unsigned char*>(std::realloc(dest->buffer, capacity));
    if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->buffer = grown;
    dest->pub.next_output_byte = grown + dest->capacity;
    dest->pub.free_in_buffer = capacity - dest->capacity;
    dest->capacity = capacity;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    dest->size = dest->capacity - dest->pub.free_in_buffer;
}

void EncodeJpeg(const unsigned char* first, std::ptrdiff_t stride, int width, int height, int quality,
                MemoryDestination* dest, JpegOutcome* outcome) {
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(dest, 0, sizeof *dest);
    cinfo.err = InstallErrors(&err, outcome);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return;
    }
    jpeg_create_compress(&cinfo);
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = GrowDestination;
    dest->pub.term_destination = TermDestination;
    cinfo.dest = &dest->pub;
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(first + std::ptrdiff_t(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

// ---- C++ side ----

EInvalidGraphic JpegError(const JpegOutcome& outcome) {
    return EInvalidGraphic(QStringLiteral("JPEG error #%1: %2").arg(outcome.code).arg(QString::fromLocal8Bit(outcome.message)));
}

EOutOfResources NoStorage() {
    return EOutOfResources(QStringLiteral("Not enough storage is available to process this command"));
}

unsigned char* PrepareBitmap(void* context, int width, int height, std::ptrdiff_t* stride) {
    auto* bitmap = static_cast<TBitmap*>(context);
    try {
        bitmap->Reallocate(width, height);
        if (bitmap->Empty()) return nullptr;
        *stride = bitmap->BytesPerLine();
        return bitmap->ScanLine(0);
    } catch (...) {
        return nullptr;
    }
}

const unsigned char* Bytes(const QByteArray& data) { return reinterpret_cast<const unsigned char*>(data.constData()); }

}  // namespace

void TJPEGImage::LoadFromFile(const QString& fileName) {
    // A JPEG file is far smaller than its picture; a larger one is not a picture these programs can hold.
    TFileBytesReader reader(fileName, kMaxBitmapBytes);
    // The headers up to the first scan are judged before the rest is read, so that a file that is no JPEG,
    // whose picture is too large to hold or whose data cannot hold its picture costs only its first bytes.
    // They nearly always fit in the first 64 KB; longer ones are read on in doubling steps.
    for (qint64 want = qint64(64) << 10;; want *= 2) {
        const QByteArray& head = reader.Head(want);
        const bool whole = head.size() < want;
        JpegOutcome outcome;
        InspectJpegHeader(Bytes(head), static_cast<unsigned long>(head.size()),
                          whole ? static_cast<unsigned long long>(head.size()) : static_cast<unsigned long long>(reader.Size()),
                          &outcome);
        if (outcome.status == kJpegNeedsMore && !whole) continue;
        if (outcome.status == kJpegNoMemory) throw NoStorage();
        if (outcome.status != kJpegOk) throw JpegError(outcome);
        break;
    }
    LoadFromBytes(reader.ReadAll());
}

void TJPEGImage::LoadFromBytes(const QByteArray& bytes) {
    data_ = bytes;
    picture_ = TBitmap();
    width_ = height_ = -1;
}

void TJPEGImage::ReadHeader() const {
    if (width_ >= 0) return;
    if (data_.isEmpty()) {
        width_ = picture_.Empty() ? 0 : picture_.Width();
        height_ = picture_.Empty() ? 0 : picture_.Height();
        return;
    }
    JpegOutcome outcome;
    int width = 0, height = 0;
    ReadJpegSize(Bytes(data_), static_cast<unsigned long>(data_.size()), &width, &height, &outcome);
    if (outcome.status != kJpegOk) throw JpegError(outcome);
    width_ = width;
    height_ = height;
}

int TJPEGImage::Width() const {
    ReadHeader();
    return width_;
}

int TJPEGImage::Height() const {
    ReadHeader();
    return height_;
}

void TJPEGImage::AssignTo(TBitmap& bitmap) {
    if (data_.isEmpty() && !picture_.Empty()) {
        // An assigned but not yet compressed picture is handed on as it is.
        TBitmap copy(picture_);
        copy.SetPixelFormat(TPixelFormat::pf24bit);
        bitmap.Swap(copy);
        return;
    }
    JpegOutcome outcome;
    const RowTarget target{&spare_, PrepareBitmap};
    DecodeJpeg(Bytes(data_), static_cast<unsigned long>(data_.size()), &target, long(2 * kMaxBitmapBytes), &outcome);
    if (outcome.status == kJpegOk) {
        spare_.SetPixelFormat(TPixelFormat::pf24bit);
        bitmap.Swap(spare_);
    }
    // The spare now holds the caller's old pixels, or what a failed decode made.
    spare_.ReleaseIfLarge();
    if (outcome.status == kJpegNoMemory) throw NoStorage();
    if (outcome.status != kJpegOk) throw JpegError(outcome);
}

void TJPEGImage::SetCompressionQuality(int quality) { quality_ = std::clamp(quality, 1, 100); }

void TJPEGImage::Assign(const TBitmap& bitmap) {
    picture_ = bitmap;
    data_.clear();
    width_ = height_ = -1;
}

void TJPEGImage::Compress() {
    MemoryDestination dest;
    JpegOutcome outcome;
    const TBitmap& picture = picture_;  // read only: a shared picture must not be copied here
    const bool empty = picture.Empty();
    EncodeJpeg(empty ? nullptr : picture.ScanLine(0), empty ? 0 : picture.BytesPerLine(), empty ? 0 : picture.Width(),
               empty ? 0 : picture.Height(), quality_, &dest, &outcome);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(dest.buffer, &std::free);
    if (outcome.status != kJpegOk) throw JpegError(outcome);
    data_ = QByteArray(reinterpret_cast<const char*>(dest.buffer), qsizetype(dest.size));
    width_ = height_ = -1;
}

void TJPEGImage::SaveToFile(const QString& fileName) {
    if (data_.isEmpty()) Compress();
    WriteFileBytes(fileName, data_);
}

}  // namespace platform
