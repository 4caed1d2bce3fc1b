#include "tools/speak/documents/document.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "tools/common/write_whole.h"
#include "tools/speak/documents/markup.h"
#include "tools/speak/officemath/docx.h"
#include "tools/speak/officemath/omml.h"
#include "tools/speak/officemath/word.h"

namespace dutch::speak::documents {
namespace {

using Kind = Token::Kind;

// Elements open at once inside one <math>: past the MathML reader's depth,
// which refuses the formula in any case.
constexpr std::size_t kMaxOpenElements = 2000;

bool ValidName(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
    bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!letter && !(i > 0 && other)) return false;
  }
  return true;
}

// A tag's name as end tags match it: in lower case, prefix and all.
std::string MatchKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// Whether an <annotation>'s encoding names TeX or LaTeX.
bool TexEncoding(const Token& tag) {
  const std::string* encoding = tag.Attribute("encoding");
  return encoding != nullptr &&
         LocalName(*encoding).find("tex") != std::string::npos;
}

// The tag as well-formed XML: attributes whose names XML takes, each
// double-quoted and escaped.
std::string StartTag(const Token& tag) {
  std::string out = "<" + std::string(tag.name);
  for (const auto& [name, value] : tag.attributes) {
    if (ValidName(name)) out += " " + name + "=\"" + EscapeXml(value) + "\"";
  }
  return out + (tag.self_closing ? "/>" : ">");
}

// The rest of a <math> element whose start tag `math` was just read, as
// a document of its own. End tags close what they match, as in a browser:
// one that matches no open element is dropped, and elements left open are
// closed at </math> or at the end of the text.
void ReadMathElement(const Token& math, MarkupScanner* scanner,
                     Formula* formula) {
  formula->markup = StartTag(math);
  if (math.self_closing) return;
  std::vector<std::string_view> open = {math.name};
  // How many elements of each name are open: an end tag that matches none
  // is dropped at once, so a run of stray end tags stays linear.
  std::map<std::string, int> open_names = {{MatchKey(math.name), 1}};
  std::size_t tex_depth = 0;  // open.size() inside a TeX annotation
  while (!open.empty()) {
    Token token = scanner->Next();
    switch (token.kind) {
      case Kind::kEnd:
        break;
      case Kind::kStartTag:
        if (!ValidName(token.name)) continue;
        formula->markup += StartTag(token);
        if (token.self_closing) continue;
        open.push_back(token.name);
        ++open_names[MatchKey(token.name)];
        // Deeper than any reader goes: the formula is cut here, closed, and
        // refused by the reader as too deep; no end tag then searches a
        // longer list.
        if (open.size() > kMaxOpenElements) break;
        if (tex_depth == 0 && LocalName(token.name) == "annotation" &&
            TexEncoding(token)) {
          tex_depth = open.size();
        }
        continue;
      case Kind::kEndTag: {
        const std::string key = MatchKey(token.name);
        auto named = open_names.find(key);
        if (named == open_names.end() || named->second == 0) continue;
        // Every element above the match is closed with it.
        for (bool matched = false; !matched;) {
          matched = MatchKey(open.back()) == key;
          if (tex_depth == open.size()) tex_depth = 0;
          --open_names[MatchKey(open.back())];
          formula->markup += "</" + std::string(open.back()) + ">";
          open.pop_back();
        }
        continue;
      }
      case Kind::kText:
      case Kind::kCData: {
        std::string text = token.kind == Kind::kText ? DecodeText(token.raw)
                                                     : std::string(token.raw);
        if (tex_depth != 0) formula->tex += text;
        formula->markup += EscapeXml(text);
        continue;
      }
    }
    break;  // the end of the text, or too deep
  }
  while (!open.empty()) {
    formula->markup += "</" + std::string(open.back()) + ">";
    open.pop_back();
  }
}

// The first start tag of local name `name` in `text`, or kEnd.
Token FindTag(std::string_view text, std::string_view name) {
  MarkupScanner scanner(text);
  for (Token token = scanner.Next();; token = scanner.Next()) {
    if (token.kind == Kind::kEnd ||
        (token.kind == Kind::kStartTag && LocalName(token.name) == name)) {
      return token;
    }
  }
}

std::string Attribute(const Token& tag, std::string_view name) {
  const std::string* value = tag.Attribute(name);
  return value == nullptr ? "" : *value;
}

// A link in a container as the entry's name: "%20" decoded, "." and ".."
// taken from `folder` ("OEBPS/"). False when it leaves the container.
bool ResolveLink(std::string_view folder, std::string_view href,
                 std::string* entry) {
  std::string decoded;
  for (std::size_t i = 0; i < href.size(); ++i) {
    auto hex = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    if (href[i] == '%' && i + 2 < href.size() && hex(href[i + 1]) >= 0 &&
        hex(href[i + 2]) >= 0) {
      decoded += static_cast<char>(hex(href[i + 1]) * 16 + hex(href[i + 2]));
      i += 2;
    } else if (href[i] == '#') {
      break;
    } else {
      decoded += href[i];
    }
  }
  std::string path = decoded.starts_with('/') ? decoded.substr(1)
                                              : std::string(folder) + decoded;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  entry->clear();
  for (const std::string& part : parts) {
    *entry += (entry->empty() ? "" : "/") + part;
  }
  return !entry->empty();
}

std::string Folder(std::string_view entry) {
  std::size_t slash = entry.rfind('/');
  return slash == std::string_view::npos
             ? ""
             : std::string(entry.substr(0, slash + 1));
}

void Append(std::vector<Formula> found, std::vector<Formula>* formulas) {
  for (Formula& formula : found) formulas->push_back(std::move(formula));
}

bool ReadMarkup(const Source& source, std::vector<Formula>* formulas,
                std::string*) {
  Append(FindMath(source.bytes, ""), formulas);
  return true;
}

// An EPUB book: container.xml names the package, whose spine lists the
// chapters in reading order; each chapter's <math> elements in turn.
bool ReadEpub(const Source& source, std::vector<Formula>* formulas,
              std::string* error) {
  std::string text;
  if (!source.zip->ReadNamed("META-INF/container.xml", &text, error)) {
    return false;
  }
  Token rootfile = FindTag(text, "rootfile");
  std::string package = Attribute(rootfile, "full-path");
  if (package.empty() || !ResolveLink("", package, &package)) {
    *error = "EPUB: META-INF/container.xml names no package (rootfile)";
    return false;
  }
  std::string opf;
  if (!source.zip->ReadNamed(package, &opf, error)) return false;
  std::map<std::string, std::pair<std::string, std::string>> items;
  std::vector<std::string> spine;
  MarkupScanner scanner(opf);
  for (Token token = scanner.Next(); token.kind != Kind::kEnd;
       token = scanner.Next()) {
    if (token.kind != Kind::kStartTag) continue;
    std::string name = LocalName(token.name);
    if (name == "item") {
      items[Attribute(token, "id")] = {Attribute(token, "href"),
                                       Attribute(token, "media-type")};
    } else if (name == "itemref") {
      spine.push_back(Attribute(token, "idref"));
    }
  }
  for (const std::string& idref : spine) {
    auto item = items.find(idref);
    if (item == items.end()) {
      *error = "EPUB: the spine names \"" + idref +
               "\", which the package's manifest does not list";
      return false;
    }
    const auto& [href, type] = item->second;
    if (type != "application/xhtml+xml" && type != "text/html") continue;
    std::string entry;
    if (!ResolveLink(Folder(package), href, &entry)) {
      *error = "EPUB: the chapter \"" + href + "\" lies outside the book";
      return false;
    }
    std::string chapter;
    if (!source.zip->ReadNamed(entry, &chapter, error)) return false;
    Append(FindMath(chapter, entry), formulas);
  }
  return true;
}

// An OpenDocument text: each formula is an object of its own ("Object
// 1/content.xml"), placed in content.xml by a <draw:object> in a
// <draw:frame>, whose name identifies it. Objects that hold no <math>
// (charts) are no formulas.
bool ReadOdt(const Source& source, std::vector<Formula>* formulas,
             std::string* error) {
  std::string content;
  if (!source.zip->ReadNamed("content.xml", &content, error)) return false;
  MarkupScanner scanner(content);
  Positions positions(content);
  std::string frame;
  for (Token token = scanner.Next(); token.kind != Kind::kEnd;
       token = scanner.Next()) {
    if (token.kind != Kind::kStartTag) continue;
    if (token.name == "draw:frame") frame = Attribute(token, "draw:name");
    if (token.name != "draw:object") continue;
    // An object kept inside content.xml itself has no link: no formula.
    const std::string href = Attribute(token, "xlink:href");
    if (href.empty()) continue;
    std::string folder;
    if (!ResolveLink("", href, &folder)) {
      *error = "ODT: an object lies outside the document";
      return false;
    }
    std::string object;
    if (!source.zip->ReadNamed(folder + "/content.xml", &object, error)) {
      return false;
    }
    std::vector<Formula> found = FindMath(object, "");
    if (found.empty()) continue;
    Formula& formula = found.front();
    formula.part = "content.xml";
    std::tie(formula.line, formula.column) = positions.At(token.offset);
    if (formula.id.empty()) formula.id = frame;
    formulas->push_back(std::move(formula));
  }
  return true;
}

// A Word document: the Office Math formulas of its text parts (the body,
// footnotes, endnotes, headers, footers, in that order), each placed by its
// part and paragraph and read by the Office Math reader.
bool ReadDocx(const Source& source, std::vector<Formula>* formulas,
              std::string* error) {
  std::string types;
  std::vector<std::string> parts;
  if (!source.zip->ReadNamed("[Content_Types].xml", &types, error)) {
    return false;
  }
  if (!officemath::WordTextParts(types, &parts, error)) {
    *error = "DOCX: " + *error;
    return false;
  }
  for (const std::string& part : parts) {
    // A part the package lists but does not hold has no formulas.
    if (source.zip->Find(part) == nullptr) continue;
    std::string text;
    if (!source.zip->ReadNamed(part, &text, error)) return false;
    std::vector<officemath::WordFormula> found;
    officemath::WordPartError part_error;
    if (!officemath::ReadWordPart(text, &found, &part_error)) {
      auto [line, column] = Positions(text).At(part_error.offset);
      *error = "DOCX: " + part + ", line " + std::to_string(line) +
               ", column " + std::to_string(column) + ": " + part_error.message;
      return false;
    }
    Positions positions(text);
    for (officemath::WordFormula& word : found) {
      Formula formula;
      std::tie(formula.line, formula.column) = positions.At(word.offset);
      formula.markup = std::move(word.omml);
      formula.convert = officemath::FromOmml;
      formula.part = part;
      formula.paragraph = word.paragraph;
      formulas->push_back(std::move(formula));
    }
  }
  return true;
}

// The kinds of document read, recognised in this order.
constexpr Format kFormats[] = {
    {"EPUB", true, "application/epub+zip", "", ReadEpub},
    {"ODT", true, "application/vnd.oasis.opendocument.text", "", ReadOdt},
    {"DOCX", true, "", officemath::kWordMainContentType, ReadDocx},
    {"HTML", false, "", "", ReadMarkup},
};

// " (known: EPUB, ODT, HTML)", for messages.
std::string KnownKinds() {
  std::string known;
  for (const Format& format : kFormats) {
    known += (known.empty() ? "" : ", ") + std::string(format.name);
  }
  return " (known: " + known + ")";
}

std::string Trimmed(std::string text) {
  std::size_t end = text.find_last_not_of(" \t\r\n");
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// Whether `bytes` read as markup: after a byte order mark and white
// space, a "<".
bool LooksLikeMarkup(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '<';
}

// The zip kind whose `mimetype` or content type the archive carries.
const Format* ZipFormat(const ZipArchive& zip, std::string* mimetype) {
  std::string text, ignored;
  if (zip.Find("mimetype") != nullptr &&
      zip.ReadNamed("mimetype", &text, &ignored)) {
    *mimetype = Trimmed(text.substr(0, 200));
    for (const Format& format : kFormats) {
      if (format.zip && !format.mimetype.empty() &&
          format.mimetype == *mimetype) {
        return &format;
      }
    }
  }
  if (zip.Find("[Content_Types].xml") != nullptr &&
      zip.ReadNamed("[Content_Types].xml", &text, &ignored)) {
    for (const Format& format : kFormats) {
      if (format.zip && !format.content_type.empty() &&
          text.find("\"" + std::string(format.content_type) + "\"") !=
              std::string::npos) {
        return &format;
      }
    }
  }
  return nullptr;
}

}  // namespace

std::vector<Formula> FindMath(std::string_view text, std::string_view part) {
  std::vector<Formula> found;
  MarkupScanner scanner(text);
  Positions positions(text);
  for (Token token = scanner.Next(); token.kind != Kind::kEnd;
       token = scanner.Next()) {
    if (token.kind != Kind::kStartTag || LocalName(token.name) != "math") {
      continue;
    }
    Formula formula;
    formula.part = part;
    std::tie(formula.line, formula.column) = positions.At(token.offset);
    for (std::string_view name : {"id", "xml:id"}) {
      if (formula.id.empty()) formula.id = Attribute(token, name);
    }
    formula.alttext = Attribute(token, "alttext");
    ReadMathElement(token, &scanner, &formula);
    found.push_back(std::move(formula));
  }
  return found;
}

bool ReadDocument(std::string_view name, std::string bytes,
                  const DocumentLimits& limits, Document* document,
                  std::string* error) {
  document->formulas.clear();
  ZipArchive zip;
  const Format* format = nullptr;
  if (LooksLikeZip(bytes)) {
    if (!zip.Open(std::move(bytes), limits.zip, error)) return false;
    std::string mimetype;
    format = ZipFormat(zip, &mimetype);
    if (format == nullptr) {
      *error = "not a document of a known kind: a zip archive" +
               (mimetype.empty() ? std::string(" with no known mimetype")
                                 : " of type \"" + mimetype + "\"") +
               KnownKinds();
      return false;
    }
  } else if (LooksLikeMarkup(bytes)) {
    for (const Format& markup : kFormats) {
      if (!markup.zip) format = &markup;
    }
  } else {
    *error =
        "not a document of a known kind: neither markup nor a zip archive" +
        KnownKinds();
    return false;
  }
  document->format = format->name;
  Source source{name, format->zip ? std::string_view() : bytes,
                format->zip ? &zip : nullptr};
  if (!format->read(source, &document->formulas, error)) return false;
  for (std::size_t i = 0; i < document->formulas.size(); ++i) {
    document->formulas[i].number = static_cast<int>(i + 1);
  }
  return true;
}

bool ReadDocumentFile(const std::filesystem::path& file,
                      const DocumentLimits& limits, Document* document,
                      std::string* error) {
  namespace fs = std::filesystem;
  std::error_code failure;
  if (fs::is_directory(file, failure)) {
    *error = "a folder, not a document";
    return false;
  }
  uintmax_t size = fs::file_size(file, failure);
  if (failure) {
    *error = "cannot read: " + failure.message();
    return false;
  }
  if (size > limits.max_file_bytes) {
    *error = "the file has " + std::to_string(size) +
             " bytes; a document may have at most " +
             std::to_string(limits.max_file_bytes);
    return false;
  }
#if defined(_WIN32)
  std::FILE* in = _wfopen(file.c_str(), L"rb");
#else
  std::FILE* in = std::fopen(file.c_str(), "rb");
#endif
  if (in == nullptr) {
    *error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  std::string bytes;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), in)) > 0 &&
         bytes.size() <= limits.max_file_bytes) {
    bytes.append(chunk, got);
  }
  bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    *error = "cannot read the file";
    return false;
  }
  if (bytes.size() > limits.max_file_bytes) {
    *error = "the file has more than " + std::to_string(limits.max_file_bytes) +
             " bytes, the most a document may have";
    return false;
  }
  return ReadDocument(tools::PathText(file), std::move(bytes), limits, document,
                      error);
}

}  // namespace dutch::speak::documents
