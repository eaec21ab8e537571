#include "CodePage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of input; where a sequence cannot be converted, appends replacement and skips skip(rest)
    // input bytes.
    template <class Skip>
    QByteArray Run(const QByteArray& input, const QByteArray& replacement, Skip skip) {
        QByteArray out;
        if (!valid()) return out;
        char* in = const_cast<char*>(input.constData());
        size_t inLeft = size_t(input.size());
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            const int error = errno;
            out.append(buffer, outPtr - buffer);
            if (rc != size_t(-1) || error == E2BIG) continue;
            out.append(replacement);
            const size_t n = std::min(inLeft, std::max<size_t>(1, skip(in, inLeft)));
            in += n;
            inLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

size_t Utf8SequenceLength(const char* rest, size_t) {
    const auto lead = static_cast<unsigned char>(*rest);
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace

QByteArray ToGbk(const QString& text) {
    Iconv converter("CP936", "UTF-8");
    return converter.Run(text.toUtf8(), "?", Utf8SequenceLength);
}

QString FromGbk(const QByteArray& bytes) {
    Iconv converter("UTF-8", "CP936");
    // Only the bad byte is skipped, so a valid pair that starts at the next byte is still read.
    return QString::fromUtf8(converter.Run(bytes, "\xEF\xBF\xBD", [](const char*, size_t) { return size_t{1}; }));
}

}  // namespace platform
