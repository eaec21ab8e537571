#include "CodePage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert to " + std::string(to));
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of input; on a sequence it cannot take, appends replacement, skips skip(rest) bytes and
    // goes on.
    template <class Skip>
    QByteArray Run(QByteArrayView input, QByteArrayView replacement, Skip skip, bool* ok) {
        if (ok) *ok = true;
        QByteArray out;
        out.reserve(input.size() * 2 + 8);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = static_cast<size_t>(input.size());
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, outPtr - buffer);
            if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
            // EILSEQ (not convertible) or EINVAL (cut off at the end).
            if (ok) *ok = false;
            out.append(replacement);
            const size_t n = std::min(inLeft, skip(QByteArrayView(in, static_cast<qsizetype>(inLeft))));
            in += n;
            inLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

// The length of the UTF-8 sequence that starts rest (at least 1).
size_t Utf8SequenceLength(QByteArrayView rest) {
    const auto lead = static_cast<unsigned char>(rest.front());
    size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::max<size_t>(1, std::min(n, static_cast<size_t>(rest.size())));
}

}  // namespace

QByteArray ToGbk(QStringView text, bool* ok) {
    Converter converter("GBK", "UTF-8");
    return converter.Run(text.toUtf8(), "?", Utf8SequenceLength, ok);
}

QString FromGbk(QByteArrayView bytes, bool* ok) {
    Converter converter("UTF-8", "GBK");
    // One bad byte is skipped, so that a valid pair starting at the next byte is still found.
    return QString::fromUtf8(converter.Run(bytes, "\xEF\xBF\xBD", [](QByteArrayView) { return size_t{1}; }, ok));
}

}  // namespace platform
