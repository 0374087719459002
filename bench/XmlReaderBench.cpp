// The backup reader's XML parser against libexpat on the same document: the
// reader as a restore uses it (parse, check, decode every value), a bare pull
// over QXmlStreamReader doing the reader's share of the work (every name and
// text as UTF-8), and the same work as libexpat's callbacks. Prints MiB/s of
// the document for each, best of a few rounds.
//
//   xml_reader_bench [MIB]     a document of about MIB MiB (default 94)

#include "backup/BackupFormat.h"
#include "backup/BackupReader.h"
#include "backup/BackupWriter.h"
#include "backup/clsString.h"
#include "bench/SyntheticBackupRows.h"
#include "shared/DbValue.h"
#include "shared/modDefaultScripts.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <expat.h>
#include <functional>
#include <string>

namespace {

using namespace cronsage;

// The pull loop of the reader without its format checks: every element name
// and every text converted as the reader converts them.
std::size_t PullAll(std::string_view document) {
    QXmlStreamReader xml(
        QByteArray::fromRawData(document.data(), static_cast<qsizetype>(document.size())));
    xml.setNamespaceProcessing(false);
    std::size_t bytes = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            bytes += xml.qualifiedName().toString().toStdString().size();
            break;
        case QXmlStreamReader::Characters:
            bytes += xml.text().toUtf8().size();
            break;
        default:
            break;
        }
    }
    return xml.hasError() ? 0 : bytes;
}

struct ExpatState {
    std::size_t bytes = 0;
    std::string text;
};

std::size_t ExpatAll(std::string_view document) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    ExpatState state;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char**) {
            auto* s = static_cast<ExpatState*>(data);
            s->bytes += std::string(name).size();
            s->text.clear();
        },
        [](void* data, const XML_Char*) {
            auto* s = static_cast<ExpatState*>(data);
            s->bytes += s->text.size();
            s->text.clear();
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        static_cast<ExpatState*>(data)->text.append(text, static_cast<std::size_t>(length));
    });
    const bool ok =
        XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok ? state.bytes : 0;
}

double BestSeconds(const std::function<bool()>& run) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        if (!run()) return -1;
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const double mib = argc == 2 ? std::atof(argv[1]) : 94.0;
    SyntheticRows probe(100);
    clsString sample;
    BackupWriter(probe).Write(optAll, sample);
    const auto operations =
        static_cast<std::int64_t>(mib * 1024 * 1024 * 100 / static_cast<double>(sample.Size()));
    SyntheticRows rows(operations);
    clsString built;
    if (!BackupWriter(rows).Write(optAll, built).empty()) return 1;
    std::string document(built.GetString());
    BackupDocumentInPlace(document); // the declarations out, as a restore reads it
    const double size = static_cast<double>(document.size()) / (1024.0 * 1024.0);
    std::printf("document: %.1f MiB, %lld operations x 5 parameters\n", size,
                static_cast<long long>(operations));

    const double reader = BestSeconds([&] { return CheckBackupRows(document, 0).ok(); });
    const double pull = BestSeconds([&] { return PullAll(document) > 0; });
    const double expat = BestSeconds([&] { return ExpatAll(document) > 0; });
    std::printf("backup reader (QXmlStreamReader, checks, values decoded): %6.2f s  %7.1f MiB/s\n",
                reader, size / reader);
    std::printf("QXmlStreamReader, names and texts as UTF-8:               %6.2f s  %7.1f MiB/s\n",
                pull, size / pull);
    std::printf("libexpat, names and texts as UTF-8:                       %6.2f s  %7.1f MiB/s\n",
                expat, size / expat);
    std::printf("QXmlStreamReader / libexpat: %.2f x; the whole backup reader / libexpat: %.2f x\n",
                pull / expat, reader / expat);
    return 0;
}
