/*
 * Reads compound (OLE structured storage) files through libgsf. OpenFile returns a TStorage for
 * the file's root. Each TStorage lists its direct children once, on construction, as elements
 * typed storage or stream, each with its index. OpenStorage returns a TStorage for a child that
 * shares ownership of every storage above it. ReadStream copies out a child stream's bytes. Both
 * work by name (matched without regard to case, with the type checked) or by an element already
 * found.
 */
#include "StructuredStorage.h"

#include "Exceptions.h"

#include <QFile>
#include <algorithm>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>
#include <mutex>

namespace platform {

namespace {

struct GObjectUnref {
    // These deleters release what libgsf hands over when the pointer leaves scope, including when
    // an exception is thrown.
    void operator()(gpointer object) const { g_object_unref(object); }
};
using InputPtr = std::unique_ptr<GsfInput, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

void InitGsf() {
    static std::once_flag once;
    // gsf_init runs once however many files are opened, even when several threads open them.
    std::call_once(once, [] { gsf_init(); });
}

QString ErrorText(const GError* error) {
    return error && error->message ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
}

// Reads at most this much at a time, so that a stream's declared size never allocates more than its data.
constexpr qint64 kReadChunk = 64 * 1024;

}  // namespace

struct TStorage::Handle {
    std::unique_ptr<GsfInfile, GObjectUnref> infile;
    std::shared_ptr<Handle> parent;  // keeps the storages above alive as long as this one
};

TStorage TStorage::OpenFile(const QString& path) {
    InitGsf();
    GError* rawError = nullptr;
    // The path is passed in the local file-name encoding.
    InputPtr input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &rawError));
    ErrorPtr error(rawError);
    if (!input) throw EOleSysError(QStringLiteral("Cannot open %1: %2").arg(path, ErrorText(error.get())));

    // GLib requires the error pointer to be null before each call, so it is reset before the
    // second call as well.
    rawError = nullptr;
    GsfInfile* infile = gsf_infile_msole_new(input.get(), &rawError);
    error.reset(rawError);
    if (!infile) {
        throw EOleSysError(
            QStringLiteral("%1 is not a valid compound file: %2").arg(path, ErrorText(error.get())));
    }
    auto handle = std::make_shared<Handle>();
    handle->infile.reset(infile);
    return TStorage(std::move(handle), path);
}

TStorage::TStorage(std::shared_ptr<Handle> handle, QString displayPath)
    : handle_(std::move(handle)), displayPath_(std::move(displayPath)) {
    GsfInfile* infile = handle_->infile.get();
    // The child list is read once; each element keeps the library's index, so the child can be
    // reopened later.
    const int count = gsf_infile_num_children(infile);
    elements_.reserve(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        TStorageElement element;
        const char* name = gsf_infile_name_by_index(infile, i);
        element.Name = name ? QString::fromUtf8(name) : QString();
        element.Index = i;
        // Only a storage can have children; a child the library cannot open is taken as a stream, whose
        // read then reports the damage.
        InputPtr child(gsf_infile_child_by_index(infile, i));
        element.Type = child && GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0
                           ? TStorageElementType::Storage
                           : TStorageElementType::Stream;
        elements_.push_back(std::move(element));
    }
}

TStorage::TStorage(TStorage&&) noexcept = default;
TStorage& TStorage::operator=(TStorage&&) noexcept = default;
TStorage::~TStorage() = default;

const TStorageElement* TStorage::Find(const QString& name) const {
    // When two names differ only in case, the first one found wins.
    for (const TStorageElement& element : elements_)
        if (element.Name.compare(name, Qt::CaseInsensitive) == 0) return &element;
    return nullptr;
}

const TStorageElement& TStorage::Require(const QString& name, TStorageElementType type) const {
    const TStorageElement* element = Find(name);
    // A missing name and a name of the wrong type both throw EOleSysError naming the storage's
    // display path.
    if (!element) throw EOleSysError(QStringLiteral("\"%1\" not found in %2").arg(name, displayPath_));
    if (element->Type != type) {
        throw EOleSysError(QStringLiteral("\"%1\" in %2 is not a %3")
                               .arg(element->Name, displayPath_,
                                    type == TStorageElementType::Storage ? QStringLiteral("storage")
                                                                         : QStringLiteral("stream")));
    }
    return *element;
}

TStorage TStorage::OpenStorage(const QString& name) const {
    return OpenStorage(Require(name, TStorageElementType::Storage));
}

TStorage TStorage::OpenStorage(const TStorageElement& element) const {
    // Display paths grow by one level per storage: opening Sub inside file.doc reports
    // file.doc/Sub in errors.
    const QString path = displayPath_ + QLatin1Char('/') + element.Name;
    InputPtr child(gsf_infile_child_by_index(handle_->infile.get(), element.Index));
    // The child is reopened by its index, so it is checked again before being wrapped.
    if (!child || !GSF_IS_INFILE(child.get()) || gsf_infile_num_children(GSF_INFILE(child.get())) < 0)
        throw EOleSysError(QStringLiteral("Cannot open storage %1").arg(path));
    auto handle = std::make_shared<Handle>();
    handle->infile.reset(GSF_INFILE(child.release()));
    // Holding the parent's handle keeps every storage above this one open while it exists.
    handle->parent = handle_;
    return TStorage(std::move(handle), path);
}

QByteArray TStorage::ReadStream(const QString& name, qint64 maxBytes) const {
    return ReadStream(Require(name, TStorageElementType::Stream), maxBytes);
}

QByteArray TStorage::ReadStream(const TStorageElement& element, qint64 maxBytes) const {
    const QString path = displayPath_ + QLatin1Char('/') + element.Name;
    InputPtr child(gsf_infile_child_by_index(handle_->infile.get(), element.Index));
    // This overload skips Require, so the element's type is checked here.
    if (!child || element.Type != TStorageElementType::Stream)
        throw EOleSysError(QStringLiteral("Cannot open stream %1").arg(path));
    // A negative size counts as empty; a negative maxBytes means there is no limit.
    qint64 wanted = std::max<qint64>(0, qint64(gsf_input_size(child.get())));
    if (maxBytes >= 0) wanted = std::min(wanted, maxBytes);
    QByteArray data;
    while (data.size() < wanted) {
        // For example, a 150000-byte stream with no limit is read as 65536, 65536 and 18928 bytes;
        // with maxBytes 100, it takes one read of 100.
        const qint64 chunk = std::min(kReadChunk, wanted - qint64(data.size()));
        // With a null buffer, libgsf returns bytes held by the input, and they are appended before
        // the next read.
        const guint8* bytes = gsf_input_read(child.get(), size_t(chunk), nullptr);
        // A short stream or a failed read throws instead of returning partial data.
        if (!bytes) throw EOleSysError(QStringLiteral("Cannot read stream %1").arg(path));
        data.append(reinterpret_cast<const char*>(bytes), qsizetype(chunk));
    }
    return data;
}

}  // namespace platform
