#pragma once
// Test helper: builds compound files with libgsf's writer, so that tests make their fixtures at run time.
// Storages and streams are written in the order they were added; the writer orders each storage as the
// format requires.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>
#include <memory>
#include <stdexcept>
#include <vector>

class CompoundFileBuilder {
public:
    // Adds a stream at path (names from the root down); storages on the way are made as needed.
    CompoundFileBuilder& Stream(const QStringList& path, const QByteArray& data) {
        Node& node = Make(path, false);
        node.data = data;
        return *this;
    }
    // Adds an empty storage at path (or keeps the one there).
    CompoundFileBuilder& Storage(const QStringList& path) {
        Make(path, true);
        return *this;
    }

    QByteArray Bytes() const {
        gsf_init();
        GsfOutput* sink = gsf_output_memory_new();
        GsfOutfile* root = gsf_outfile_msole_new(sink);
        WriteChildren(root_, root);
        gsf_output_close(GSF_OUTPUT(root));
        g_object_unref(root);
        const auto* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(gsf_output_size(sink)));
        g_object_unref(sink);
        return result;
    }

    void Save(const QString& path) const {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write fixture");
        const QByteArray bytes = Bytes();
        if (file.write(bytes) != bytes.size()) throw std::runtime_error("cannot write fixture");
    }

private:
    struct Node {
        QString name;
        bool storage = true;
        QByteArray data;
        std::vector<std::unique_ptr<Node>> children;
    };

    Node& Make(const QStringList& path, bool storage) {
        Node* node = &root_;
        for (qsizetype i = 0; i < path.size(); ++i) {
            const bool last = i + 1 == path.size();
            Node* found = nullptr;
            for (auto& child : node->children)
                if (child->name == path[i]) found = child.get();
            if (!found) {
                node->children.push_back(std::make_unique<Node>());
                found = node->children.back().get();
                found->name = path[i];
                found->storage = last ? storage : true;
            }
            node = found;
        }
        return *node;
    }

    static void WriteChildren(const Node& node, GsfOutfile* out) {
        for (const auto& child : node.children) {
            GsfOutput* output = gsf_outfile_new_child(out, child->name.toUtf8().constData(), child->storage);
            if (!output) throw std::runtime_error("libgsf refused an element name");
            if (child->storage)
                WriteChildren(*child, GSF_OUTFILE(output));
            else if (!child->data.isEmpty())
                gsf_output_write(output, size_t(child->data.size()), reinterpret_cast<const guint8*>(child->data.constData()));
            gsf_output_close(output);
            g_object_unref(output);
        }
    }

    Node root_;
};
