// HTML templates from outside: every tag reaches the handler, and what is not a tag reaches the page unchanged.
#include "PageProducer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::TPageProducer producer;
    int tags = 0;
    producer.OnHTMLTag = [&tags](platform::TTag, const QString& name, const QStringList& params, QString& text) {
        ++tags;
        (void)platform::TagParamValue(params, QStringLiteral("ImageID"));
        if (!text.isEmpty()) __builtin_trap();
        text = name;
    };
    const QByteArray page = producer.ContentFromBytes(bytes);
    // Without a tag opening the bytes pass through untouched.
    if (!bytes.contains("<#") && (page != bytes || tags != 0)) __builtin_trap();
    // Replacing every tag by nothing never makes the page longer.
    platform::TPageProducer empty;
    if (empty.ContentFromBytes(bytes).size() > bytes.size()) __builtin_trap();
    return 0;
}
