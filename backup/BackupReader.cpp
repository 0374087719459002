/*
 * Turns the text of a backup into rows and hands them one at a time to a BackupRowSink.
 * BackupDocumentInPlace decodes a text held in memory and takes the declarations out; StreamReader
 * then walks the result from root to block, table, row and column text. Below the root, each
 * level's method starts just after its own start tag and on success returns on the matching end
 * tag, so the levels can call one another without losing their place. Failure travels up as false,
 * while error_ or the parser holds the reason that Run reports.
 */
#include "backup/BackupReader.h"

#include "backup/BackupFormat.h"
#include "backup/ValueCodec.h"
#include "backup/modHex.h"
#include "base/modText.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <charconv>

namespace cronsage {

namespace {

using namespace Qt::StringLiterals;

constexpr std::string_view kNotABackup = "The file is not a Cronsage backup";

// An element's name without a namespace prefix.
QStringView BaseView(const QXmlStreamReader& xml) {
    // Cuts at the last colon, so "x:T" gives "T". The view points into the parser's own text and
    // is good only until the next read.
    QStringView name = xml.qualifiedName();
    auto colon = name.lastIndexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

std::string BaseName(const QXmlStreamReader& xml) {
    return BaseView(xml).toString().toStdString();
}

bool BaseIs(const QXmlStreamReader& xml, QLatin1StringView name) {
    return BaseView(xml) == name;
}

// Drops the first character, whatever it is, and takes the rest as a decimal number: "O3" gives 3.
// A single character, trailing letters as in "O3x", a negative number or one too large for int
// gives 0, which selects neither Settings nor Operations.
int OptionsOfRoot(std::string_view name) {
    if (name.size() < 2) return 0;
    name.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (ec != std::errc() || end != name.data() + name.size() || value < 0) return 0;
    return value;
}

// Walks the document with a pull parser, one level of the format per method;
// an element of no interest is skipped whole without being kept.
class StreamReader {
public:
    StreamReader(QIODevice& document, int options, BackupRowSink& sink)
        : options_(options), sink_(sink) {
        xml_.setDevice(&document);
        // Prefixes are part of the name; the base name after ":" is what counts.
        xml_.setNamespaceProcessing(false);
    }

    BackupReadSummary Run() {
        BackupReadSummary summary;
        if (!ReadDocument()) {
            summary.error = Error();
            return summary;
        }
        summary.options = options_;
        // Blocks are counted even when the options pass over them, so a file with only a Settings
        // block read with options 2 succeeds without rows. Only a document with neither block is
        // refused here.
        if (blocks_ == 0)
            summary.error =
                std::string(kNotABackup) + ": it holds no Settings or Operations block.";
        return summary;
    }

private:
    using Token = QXmlStreamReader::TokenType;

    // The next start or end tag at this level; text, comments and processing
    // instructions between elements are passed over. A document type ends the
    // read: our files have none, and its entities are how a small file grows
    // into an enormous one.
    Token NextTag() {
        for (;;) {
            Token token = xml_.readNext();
            switch (token) {
            case Token::StartElement:
            case Token::EndElement:
            case Token::EndDocument:
            case Token::Invalid:
                return token;
            case Token::DTD:
                // The parser sees no error in a document type, so the message is set here, and
                // Invalid makes the callers stop as they would on broken XML.
                error_ = std::string(kNotABackup) + ": it declares a document type.";
                return Token::Invalid;
            default:
                break;
            }
        }
    }

    // Needs the parser on a start tag and leaves it on the matching end tag, so the caller's next
    // NextTag is back at its own level.
    bool Skip() {
        xml_.skipCurrentElement();
        return !xml_.hasError();
    }

    bool ReadDocument() {
        Token token = NextTag();
        if (token != Token::StartElement) {
            if (token == Token::EndDocument) error_ = "The backup file holds no document.";
            return false;
        }
        // Options given by the caller win; 0 means take them from the root's name. This must be
        // settled before Begin, which passes them to the sink ahead of the first row.
        if (options_ == 0) options_ = OptionsOfRoot(BaseName(xml_));
        if (error_ = sink_.Begin(options_); !error_.empty()) return false;
        for (;;) {
            token = NextTag();
            if (token == Token::EndElement) break;
            if (token != Token::StartElement) return false;
            if (!(BaseIs(xml_, "T"_L1) ? ReadBlock(false) : Skip())) return false;
        }
        // The rest must be well-formed too: nothing but comments and blanks.
        while (!xml_.atEnd())
            xml_.readNext();
        // The loop above also ends on an error, so that has to be asked for separately. The sink
        // may have received every row of a document that still fails here.
        return !xml_.hasError();
    }

    // A table block ("T"): only its first element counts, and only when it is
    // a table the options select at this place.
    bool ReadBlock(bool inOperation) {
        Token token = NextTag();
        // A block with no element in it is accepted, but does not raise blocks_.
        if (token == Token::EndElement) return true;
        if (token != Token::StartElement) return false;
        const std::string table = BaseName(xml_);
        bool ok = true;
        // Inside an operation's row only the parameter table is read; a Settings or Operations
        // table nested there is skipped and not counted.
        if (inOperation) {
            ok = SameText(table, kTableOperationParams) ? ReadTable(BackupRowKind::OperationParam)
                                                        : Skip();
        } else if (SameText(table, kTableSettings)) {
            ++blocks_;
            ok = HasOption(options_, kTableSettings) ? ReadTable(BackupRowKind::Settings) : Skip();
        } else if (SameText(table, kTableOperations)) {
            ++blocks_;
            ok = HasOption(options_, kTableOperations) ? ReadTable(BackupRowKind::Operation)
                                                       : Skip();
        } else {
            ok = Skip();
        }
        // The parser now stands on the table's end tag, and whatever follows is skipped until the
        // block itself ends. After a failure ok is false and the loop does not run.
        while (ok) {
            token = NextTag();
            if (token == Token::EndElement) return true;
            ok = token == Token::StartElement && Skip();
        }
        return false;
    }

    bool ReadTable(BackupRowKind kind) {
        for (;;) {
            Token token = NextTag();
            if (token == Token::EndElement) return true;
            if (token != Token::StartElement) return false;
            // An element other than "R" is passed over here, unlike in a row, where an unsuitable
            // name is an error.
            if (!(BaseIs(xml_, "R"_L1) ? ReadRow(kind) : Skip())) return false;
        }
    }

    // Collects columns until the row ends or, in an operation, a nested block begins. With Name_3,
    // then a parameter block, then Note_3, the sink gets an Operation holding Name, the parameter
    // rows, and an OperationUpdate holding Note.
    bool ReadRow(BackupRowKind kind) {
        BackupRowData row;
        bool delivered = false;
        for (;;) {
            Token token = NextTag();
            if (token == Token::EndElement) break;
            if (token != Token::StartElement) return false;
            const std::string name = BaseName(xml_);
            if (name == "T") {
                // Parameter rows belong to operations only; any other nested
                // block is not part of the format and is skipped.
                if (kind != BackupRowKind::Operation) {
                    // This also bounds the recursion: a parameter row cannot open another block,
                    // so rows nest two deep at most.
                    if (!Skip()) return false;
                    continue;
                }
                // The operation must reach the sink before its parameter rows, which are tied to
                // it only by their order. Clearing the columns leaves just the later ones for the
                // update, and delivered keeps a second block from sending the operation again.
                if (!delivered) {
                    if (!Deliver(kind, row)) return false;
                    delivered = true;
                    row.columns.clear();
                }
                if (!ReadBlock(true)) return false;
                continue;
            }
            // The last underscore counts, so "Next_Run_4" is column "Next_Run" with code 4. One at
            // the very start would leave an empty column name and is refused.
            auto underscore = name.rfind('_');
            if (underscore == std::string::npos || underscore == 0 ||
                !std::isdigit(static_cast<unsigned char>(name.back()))) {
                error_ = "The backup file is damaged: the column element \"" + name +
                         "\" has no \"_\" and type digit at the end of its name.";
                return false;
            }
            BackupColumnValue column{name.substr(0, underscore), name.back() - '0', {}};
            if (!ReadText(column.value)) return false;
            row.columns.push_back(std::move(column));
        }
        // A row without a nested block goes out here, even when it has no columns.
        if (!delivered) return Deliver(kind, row);
        return row.columns.empty() || Deliver(BackupRowKind::OperationUpdate, row);
    }

    // Text content of a column element: its own text and CDATA pieces, in
    // order; the text of elements inside it does not count.
    bool ReadText(std::string& value) {
        std::string text;
        for (;;) {
            // Uses readNext because NextTag would pass over the very text wanted here.
            Token token = xml_.readNext();
            if (token == Token::Characters) {
                const QByteArray piece = xml_.text().toUtf8();
                text.append(piece.constData(), static_cast<std::size_t>(piece.size()));
            } else if (token == Token::StartElement) {
                if (!Skip()) return false;
            } else if (token == Token::EndElement) {
                break;
            } else if (token == Token::Invalid || token == Token::EndDocument) {
                return false;
            }
        }
        // Decoded only after the pieces are joined, since an escape may be split between them:
        // "%4" followed by a CDATA piece "1" makes "%41", which gives "A".
        value = ValueCodec::DecodeValue(text);
        return true;
    }

    bool Deliver(BackupRowKind kind, const BackupRowData& row) {
        error_ = sink_.Row(kind, row);
        return error_.empty();
    }

    std::string Error() const {
        // A reason from the sink or the format checks comes first, because the parser may show no
        // error of its own at that point.
        if (!error_.empty()) return error_;
        if (!xml_.hasError()) return "The backup file ends before its document does.";
        return "The backup file is not valid XML: " + xml_.errorString().toStdString() + " (line " +
               std::to_string(xml_.lineNumber()) + ", column " +
               std::to_string(xml_.columnNumber()) + ").";
    }

    QXmlStreamReader xml_;
    int options_;
    BackupRowSink& sink_;
    int blocks_ = 0;
    std::string error_;
};

class DroppingSink : public BackupRowSink {
public:
    std::string Row(BackupRowKind, const BackupRowData&) override { return {}; }
};

// Keeps every row, for callers that want the whole content at once.
class CollectingSink : public BackupRowSink {
public:
    explicit CollectingSink(BackupContent& content) : content_(content) {}
    std::string Row(BackupRowKind kind, const BackupRowData& row) override {
        switch (kind) {
        case BackupRowKind::Settings:
            content_.settings.push_back(row);
            break;
        case BackupRowKind::Operation:
            content_.operations.push_back(row);
            break;
        case BackupRowKind::OperationUpdate:
            // ReadRow sends Operation before its updates and parameter rows, so back() exists and
            // is the operation they belong to. Another order of calls would break this.
            content_.operations.back().columns.insert(content_.operations.back().columns.end(),
                                                      row.columns.begin(), row.columns.end());
            break;
        case BackupRowKind::OperationParam:
            content_.operations.back().params.push_back(row);
            break;
        }
        return {};
    }

private:
    BackupContent& content_;
};

} // namespace

std::string BackupDocumentInPlace(std::string& text) {
    if (text.size() > kMaxBackupFileBytes)
        return "The backup file is too large to be a backup of this database.";
    if (text.find('>') == std::string::npos && text.find("</") == std::string::npos &&
        !HexDecodeInPlace(text))
        return "The backup file is damaged: it is neither XML nor complete hexadecimal text.";
    // One pass, however many declarations there are.
    std::size_t kept = 0;
    // With the 21-byte declaration at 0 and 100 bytes after it, the first round keeps nothing and
    // sets at to 21; the second moves bytes 21 to 120 to the front, and kept ends at 100. The
    // search only looks at bytes not yet moved, so a declaration formed by joining two pieces
    // stays.
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(kBackupDeclaration, at);
        const std::size_t end = next == std::string::npos ? text.size() : next;
        // Moving left over its own bytes: std::copy runs front to back.
        if (kept != at)
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(at),
                      text.begin() + static_cast<std::ptrdiff_t>(end),
                      text.begin() + static_cast<std::ptrdiff_t>(kept));
        kept += end - at;
        if (next == std::string::npos) break;
        at = next + kBackupDeclaration.size();
    }
    text.resize(kept);
    return {};
}

BackupReadSummary ReadBackupRows(QIODevice& document, int options, BackupRowSink& sink) {
    return StreamReader(document, options, sink).Run();
}

BackupReadSummary ReadBackupRows(std::string_view documentText, int options, BackupRowSink& sink) {
    // The bytes are not copied: the buffer refers to the caller's text, which must stay alive and
    // unchanged until the read returns.
    QByteArray bytes =
        QByteArray::fromRawData(documentText.data(), static_cast<qsizetype>(documentText.size()));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return ReadBackupRows(device, options, sink);
}

BackupReadSummary CheckBackupRows(std::string_view documentText, int options) {
    DroppingSink sink;
    return ReadBackupRows(documentText, options, sink);
}

BackupReadResult ReadBackup(std::string_view fileText, int options) {
    BackupReadResult result;
    std::string text(fileText);
    if (result.error = BackupDocumentInPlace(text); !result.ok()) return result;
    CollectingSink sink(result.content);
    BackupReadSummary summary = ReadBackupRows(text, options, sink);
    result.content.options = summary.options;
    // Rows read before a failure remain in content, so callers must look at the error first.
    result.error = std::move(summary.error);
    return result;
}

int ReadBackupOptions(std::string_view fileText) {
    std::string text(fileText);
    if (!BackupDocumentInPlace(text).empty()) return 0;
    // The whole document has to pass: a damaged last row gives 0 even when the root is named "O3".
    BackupReadSummary checked = CheckBackupRows(text, 0);
    return checked.ok() ? checked.options : 0;
}

} // namespace cronsage
