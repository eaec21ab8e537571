#pragma once
// Test helper: small PE32 programs and libraries whose only section holds icon resources, so that icon tests
// make their fixtures at run time.
#include <QBuffer>
#include <algorithm>
#include <cstring>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class PeBuilder {
public:
    // One image of an icon group, as the resource holds it (a DIB with its mask, or a PNG file).
    struct Image {
        int width = 32, height = 32, bits = 24;
        QByteArray data;
    };
    using Pixel = std::function<QRgb(int x, int y)>;         // colour (with alpha for 32 bits)
    using Transparent = std::function<bool(int x, int y)>;  // the mask bit

    // A DIB image of 4 (first 16 colours the pixels use), 24 or 32 bits per pixel.
    static Image Dib(int w, int h, int bits, const Pixel& pixel, const Transparent& transparent = {}) {
        Image image{w, h, bits, {}};
        QByteArray& d = image.data;
        auto u16 = [&](int v) { d.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
        auto u32 = [&](quint32 v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); };
        std::vector<QRgb> palette;
        if (bits == 4) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (std::find(palette.begin(), palette.end(), pixel(x, y)) == palette.end()) palette.push_back(pixel(x, y));
            palette.resize(16, 0);
        }
        const int stride = (w * bits + 31) / 32 * 4;
        const int maskStride = (w + 31) / 32 * 4;
        u32(40); u32(quint32(w)); u32(quint32(2 * h)); u16(1); u16(bits); u32(0);
        u32(quint32((stride + maskStride) * h)); u32(0); u32(0); u32(bits == 4 ? 16 : 0); u32(0);
        for (const QRgb c : palette) d.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(stride, '\0');
            for (int x = 0; x < w; ++x) {
                const QRgb c = pixel(x, y);
                if (bits == 4) {
                    const int index = int(std::find(palette.begin(), palette.end(), c) - palette.begin());
                    row[x / 2] = char(row[x / 2] | (x % 2 ? index : index << 4));
                } else {
                    const int n = bits / 8;
                    row[n * x] = char(qBlue(c));
                    row[n * x + 1] = char(qGreen(c));
                    row[n * x + 2] = char(qRed(c));
                    if (bits == 32) row[n * x + 3] = char(qAlpha(c));
                }
            }
            d.append(row);
        }
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(maskStride, '\0');
            for (int x = 0; x < w; ++x)
                if (transparent && transparent(x, y)) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            d.append(row);
        }
        return image;
    }
    static Image Solid(int w, int h, QRgb colour, int bits = 24) {
        return Dib(w, h, bits, [colour](int, int) { return colour; });
    }
    static Image Png(const QImage& picture) {
        Image image{picture.width(), picture.height(), 32, {}};
        QBuffer buffer(&image.data);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return image;
    }

    // Adds an icon group with its images; groups are numbered in the order they are added.
    PeBuilder& Icon(std::vector<Image> images) {
        groups_.push_back(std::move(images));
        return *this;
    }

    QByteArray Build(bool library = false) const {
        // The resource section, at RVA 0x1000 and file offset 0x200.
        std::vector<const Image*> images;
        for (const auto& g : groups_)
            for (const Image& i : g) images.push_back(&i);
        const int n = int(images.size()), g = int(groups_.size());
        const int typeDirs = 16 + (1 + groupTypeRepeats) * 8;
        const int iconDir = typeDirs, groupDir = iconDir + 16 + 8 * n;
        const int languages = groupDir + 16 + 8 * g * groupNameRepeats;
        const int entries = languages + 24 * (n + g);
        int blobs = entries + 16 * (n + g);
        QByteArray rs;
        auto u16 = [&](int v) { rs.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
        auto u32 = [&](quint32 v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); };
        // A directory header; beyond 65,535 entries the rest is counted as named ones.
        auto dir = [&](int ids) { u32(0); u32(0); u16(0); u16(0); u16(std::max(0, ids - 0xFFFF)); u16(std::min(ids, 0xFFFF)); };
        dir(1 + groupTypeRepeats);
        u32(3); u32(0x80000000u | quint32(iconDir));
        for (int r = 0; r < groupTypeRepeats; ++r) { u32(14); u32(0x80000000u | quint32(groupDir)); }
        dir(n);
        for (int i = 0; i < n; ++i) { u32(quint32(i + 1)); u32(0x80000000u | quint32(languages + 24 * i)); }
        dir(g * groupNameRepeats);
        for (int r = 0; r < groupNameRepeats; ++r)
            for (int i = 0; i < g; ++i) { u32(quint32(i + 1)); u32(0x80000000u | quint32(languages + 24 * (n + i))); }
        for (int i = 0; i < n + g; ++i) { dir(1); u32(0x409); u32(quint32(entries + 16 * i)); }
        std::vector<QByteArray> data;
        for (const Image* i : images) data.push_back(i->data);
        int id = 1;
        for (const auto& group : groups_) {
            QByteArray d;
            auto w16 = [&](int v) { d.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
            w16(0); w16(1); w16(int(group.size()));
            for (const Image& i : group) {
                d.append(char(i.width & 0xFF)).append(char(i.height & 0xFF)).append('\0').append('\0');
                w16(1); w16(i.bits); w16(int(i.data.size() & 0xFFFF)); w16(int(i.data.size() >> 16)); w16(id++);
            }
            data.push_back(d);
        }
        for (const QByteArray& d : data) {
            u32(quint32(0x1000 + blobs)); u32(quint32(d.size())); u32(0); u32(0);
            blobs += int((d.size() + 3) / 4 * 4);
        }
        for (const QByteArray& d : data) {
            rs.append(d);
            while (rs.size() % 4) rs.append('\0');
        }
        if (patch) patch(rs);
        const int rawSize = int((rs.size() + 0x1FF) / 0x200 * 0x200);

        QByteArray pe(0x200, '\0');
        auto put16 = [&](int at, int v) { pe[at] = char(v & 0xFF); pe[at + 1] = char((v >> 8) & 0xFF); };
        auto put32 = [&](int at, quint32 v) { put16(at, int(v & 0xFFFF)); put16(at + 2, int(v >> 16)); };
        pe[0] = 'M'; pe[1] = 'Z';
        put32(0x3C, 0x40);
        pe[0x40] = 'P'; pe[0x41] = 'E';
        const int coff = 0x44, opt = coff + 20;
        put16(coff, 0x14C); put16(coff + 2, 1); put16(coff + 16, 224); put16(coff + 18, library ? 0x2102 : 0x102);
        put16(opt, 0x10B);
        put32(opt + 32, 0x1000); put32(opt + 36, 0x200);     // section and file alignment
        put32(opt + 56, 0x1000 + quint32(rawSize)); put32(opt + 60, 0x200);
        put32(opt + 92, 16);
        put32(opt + 96 + 16, 0x1000); put32(opt + 96 + 20, quint32(rs.size()));
        const int section = opt + 224;
        std::memcpy(pe.data() + section, ".rsrc", 5);
        put32(section + 8, quint32(rs.size())); put32(section + 12, 0x1000);
        put32(section + 16, quint32(rawSize)); put32(section + 20, 0x200);
        put32(section + 36, 0x40000040u);
        rs.resize(rawSize, '\0');
        return pe + rs;
    }

    // Changes the finished resource section before it is placed, to make damaged files.
    std::function<void(QByteArray&)> patch;
    // Crafted files: how often the root lists the icon-group type, and how often the icon-group type lists
    // each group (every copy leads to the same group).
    int groupTypeRepeats = 1;
    int groupNameRepeats = 1;

private:
    std::vector<std::vector<Image>> groups_;
};
