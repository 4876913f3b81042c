// The folder job: small folders read back through expat, the byte-exact
// documents that every later change of the job must keep, and the failures.
#include "conversion/folder_job.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "conversion/conversion_job.h"
#include "support/temp_dir.h"
#include "template_oracle.h"
#include "textops/codepage.h"
#include "textops/files.h"

namespace conversion {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TemplateContent;
using testing_support::TemplateEntry;
using testing_support::WriteFile;
using textops::Utf8ToText;

constexpr char kAllEmpty[] = "该文件夹中的txt文件内容都为空，或太少。";

// One thing in a folder: a file with its bytes, or a subfolder when the
// name ends with "/". Names are UTF-8.
struct Item {
  std::string name;
  std::string bytes;
};

// Folders live in in/, the run directory is out/.
class FolderJobTest : public ::testing::Test {
 protected:
  // Each test gets its own TempDir with fresh in/ and out/ folders, and out/ becomes the run
  // directory, so the job's template files land where Output and OutputEntries look for them.
  FolderJobTest() {
    fs::create_directory(dir_.File("in"));
    fs::create_directory(dir_.File("out"));
    textops::SetRunDirectory(dir_.File("out"));
  }

  // Makes in/<folder> with `items` and returns its path in the program's
  // code page.
  std::string MakeFolder(const std::string& folder, const std::vector<Item>& items) {
    // create_directories also succeeds when the folder already exists, so a test may call
    // MakeFolder again with the same folder; WriteFile then replaces the file's bytes.
    const fs::path path = dir_.File("in/" + folder);
    fs::create_directories(path);
    for (const Item& item : items) {
      if (item.name.ends_with('/')) {
        fs::create_directories(path / item.name);
      } else {
        WriteFile(path / item.name, item.bytes);
      }
    }
    // The test builds paths in UTF-8, but the job takes paths in the program's code page, so the
    // returned path is converted and is what ConvertTextFolder and ConvertTextFile receive.
    return Utf8ToText(path.string());
  }

  bool Convert(const std::string& folder, const std::vector<Item>& items) {
    return ConvertTextFolder(MakeFolder(folder, items), message_);
  }

  std::string Output(const std::string& name) const { return ReadFile(dir_.File("out/" + name)); }

  // The document of out/<name>, decoded from its Base64.
  std::string Document(const std::string& name) const {
    return testing_support::DecodeBase64(Output(name)).value_or("not Base64");
  }

  std::vector<std::string> OutputEntries() const {
    // Lists out/ by name, so a failing job can be checked for leaving no stray or half-written
    // files behind.
    return testing_support::NamesIn(dir_.File("out"));
  }

  // dir_ is declared before message_, and the constructor body already uses dir_ to create in/ and
  // out/.
  TempDir dir_;
  std::string message_;
};

TEST_F(FolderJobTest, FoldersReadBackEntryByEntry) {
  struct Case {
    std::string name;
    std::vector<Item> items;
    std::vector<TemplateEntry> entries;  // none: nothing is written
  };
  const std::string gbk_lines = "\xD6\xD0\xCE\xC4\r\n\xB5\xDA\xB6\xFE\xD0\xD0";  // 中文, 第二行
  const Case cases[] = {
      {.name = "names in natural order, Chinese in pinyin order",
       .items = {{"b.txt", "b"},
                 {"中.txt", "zhong"},
                 {"B.txt", "B"},
                 {"a.txt", "a"},
                 {"啊.txt", "a1"},
                 {"10.txt", "10"},
                 {"9.txt", "9"},
                 {"a.b.txt", "ab"},
                 {"第10章.txt", "c10"},
                 {"第２章.txt", "c2"},
                 {"第1章.txt", "c1"}},
       .entries = {{"9", {"9"}},
                   {"10", {"10"}},
                   {"a.b", {"ab"}},  // whole names compare: "a.b.txt" < "a.txt"
                   {"a", {"a"}},
                   {"B", {"B"}},  // equal but for case: byte order decides
                   {"b", {"b"}},
                   {"啊", {"a1"}},
                   {"第1章", {"c1"}},
                   {"第２章", {"c2"}},
                   {"第10章", {"c10"}},
                   {"中", {"zhong"}}}},
      {.name = "each file decoded and split by its own encoding and line ends",
       .items = {{"1 gbk.txt", gbk_lines},
                 {"2 utf8 bom.txt", "\xEF\xBB\xBF一\r\n\r\n二\r\n"},
                 {"3 utf16le.txt", "\xFF\xFEx\0\r\0\n\0y\0"s},
                 {"4 utf16be.txt", "\xFE\xFF\x4E\x2D"},
                 {"5 lf.txt", "a\nb\n"},
                 {"6 crlf and lf.txt", "a\nb\r\nc"},
                 {"7 nul.txt", "cut\0here"s}},
       .entries = {{"1 gbk", {"中文", "第二行"}},
                   {"2 utf8 bom", {"一", "", "二"}},
                   {"3 utf16le", {"x", "y"}},
                   {"4 utf16be", {"中"}},
                   {"5 lf", {"a", "b"}},
                   {"6 crlf and lf", {"a\nb", "c"}},
                   {"7 nul", {"cut"}}}},
      {.name = "markup in file names and lines",
       .items = {{"a&b<c>\"d'.txt", "<content>&amp;</entry>\r\n]]>"}, {"tab\there.txt", "\x01"}},
       .entries = {{"a&b<c>\"d'", {"<content>&amp;</entry>", "]]>"}}, {"tab\there", {"\uFFFD"}}}},
      {.name = "files that give no line get no entry",
       .items = {{"a empty.txt", ""},
                 {"b.txt", "kept"},
                 {"c nul first.txt", "\0abc"s},
                 {"d bom only.txt", "\xFF\xFE"},
                 {"e crlf only.txt", "\r\n"}},
       .entries = {{"b", {"kept"}}, {"e crlf only", {""}}}},
      {.name = "all files empty", .items = {{"a.txt", ""}, {"b.txt", "\0"s}}, .entries = {}},
      {.name = "subfolders, other extensions and .TXT are passed over",
       .items = {{"sub.txt/", ""},
                 {"sub/", ""},
                 {"notes.TXT", "upper"},
                 {"notes.Txt", "mixed"},
                 {"notes.md", "md"},
                 {"notes.txt.bak", "bak"},
                 {"notes", "none"},
                 {"keep.txt", "kept"},
                 {".txt", "no name"}},
       .entries = {{"", {"no name"}}, {"keep", {"kept"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder named after its index, found by pointer difference: the third case
    // gives "f2". The template file names therefore never collide between cases.
    const std::string folder = "f" + std::to_string(&c - cases);
    // A value the job would not write, so the checks below prove that the job set the message or
    // left it alone.
    message_ = "before";
    const bool written = Convert(folder, c.items);
    // The job reports success exactly when at least one file gave an entry. An empty entries list
    // stands for "nothing written".
    EXPECT_EQ(written, !c.entries.empty());
    if (!written) {
      EXPECT_EQ(message_, Utf8ToText(kAllEmpty));
      // When nothing is converted, no template file may appear, not even an empty one.
      EXPECT_FALSE(fs::exists(dir_.File("out/" + folder + ".rux")));
      continue;
    }
    // On success, the message carries the full path of the written file in the program's code
    // page.
    EXPECT_EQ(message_, Utf8ToText("文件已保存：" + dir_.File("out/" + folder + ".rux")));
    std::string error;
    const std::optional<TemplateContent> content =
        testing_support::ReadTemplateFile(Output(folder + ".rux"), error);
    // ASSERT inside the loop ends the whole test, since the entries below cannot be checked
    // without parsed content.
    ASSERT_TRUE(content) << error;
    EXPECT_EQ(content->template_title, folder);
    EXPECT_EQ(content->entries, c.entries);
  }
}

TEST_F(FolderJobTest, DocumentHoldsOneEntryPerFileByteForByte) {
  // The files are created in reverse name order, so the expected document also shows that entries
  // are sorted. It pins CR LF after every tag, one content element per line, and no line end after
  // the closing template tag.
  ASSERT_TRUE(Convert("f", {{"b.txt", "x"}, {"a.txt", "one\r\ntwo"}}));
  EXPECT_EQ(Document("f.rux"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<template title=\"f\">\r\n"
            "<entry title=\"a\">\r\n<content>one</content>\r\n<content>two</content>\r\n"
            "</entry>\r\n<entry title=\"b\">\r\n<content>x</content>\r\n</entry>\r\n"
            "</template>");
}

TEST_F(FolderJobTest, OneFileFolderGivesTheSingleFileDocumentButForTheTemplateTitle) {
  // The worked example: the folder abc holding abc.txt gives abc.rux exactly.
  ASSERT_TRUE(Convert("abc", {{"abc.txt", "one\r\ntwo"}}));
  // The raw Base64 text is compared rather than the decoded document, so the encoding of the
  // output is fixed byte for byte as well.
  EXPECT_EQ(
      Output("abc.rux"),
      "PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz4NCjx0ZW1wbGF0ZSB0aXRsZT0iYWJjIj4NCjxl"
      "bnRyeSB0aXRsZT0iYWJjIj4NCjxjb250ZW50Pm9uZTwvY29udGVudD4NCjxjb250ZW50PnR3bzwvY29udGVudD4N"
      "CjwvZW50cnk+DQo8L3RlbXBsYXRlPg==");

  // Each content goes through both the folder job and the single-file job on the same file. After
  // its template title is swapped, the single-file document must equal the folder document.
  const std::string contents[] = {
      "\xB1\xCA\xBC\xC7\r\n<&>\"\r\n\r\n",  // GBK with markup and an empty line
      "\xEF\xBB\xBF\xE4\xB8\xAD\r\na",      // UTF-8 with byte-order mark
      "\xFF\xFE\x3D\xD8\x00\xDE\n\0"s,      // UTF-16 with an emoji and an LF
      "a\x01\tb\n\xEF\xBF\xBE"s,            // forbidden characters, LF line ends
      std::string(70000, 'x') + "\r\n" + std::string(3, '\n'),
  };
  for (const std::string& bytes : contents) {
    SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 20)));
    // Each iteration reuses the same folder and file name, so the file's bytes are overwritten and
    // both jobs replace their earlier output.
    const std::string folder = MakeFolder("folder", {{"笔记 & <1>.txt", bytes}});
    ASSERT_TRUE(ConvertTextFolder(folder, message_));
    // The file name is converted on its own and appended, because folder is already in the
    // program's code page.
    ASSERT_TRUE(ConvertTextFile(folder + "/" + Utf8ToText("笔记 & <1>.txt"), message_));
    std::string single = Document("笔记 & <1>.rux");
    const std::string single_head = "<template title=\"笔记 &amp; &lt;1&gt;\">";
    ASSERT_NE(single.find(single_head), std::string::npos);
    // Only the template title differs. The entry title stays the escaped file stem in both
    // documents, so only the first occurrence of the head is replaced.
    single.replace(single.find(single_head), single_head.size(), "<template title=\"folder\">");
    EXPECT_EQ(Document("folder.rux"), single);
  }
}

TEST_F(FolderJobTest, TemplateIsNamedAfterTheFolder) {
  struct Case {
    std::string folder, path_suffix, output;
  };
  // The cases check that trailing slashes are dropped before the name is taken, and that a dot in
  // a folder name is not treated as an extension: x.tar gives x.tar.rux.
  const Case cases[] = {
      {.folder = "notes", .path_suffix = "", .output = "notes.rux"},
      {.folder = "notes", .path_suffix = "/", .output = "notes.rux"},
      {.folder = "x.tar", .path_suffix = "", .output = "x.tar.rux"},
      {.folder = "笔记 一", .path_suffix = "//", .output = "笔记 一.rux"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + c.path_suffix);
    const std::string folder = MakeFolder(c.folder, {{"a.txt", "line"}}) + c.path_suffix;
    ASSERT_TRUE(ConvertTextFolder(folder, message_));
    EXPECT_EQ(message_, Utf8ToText("文件已保存：" + dir_.File("out/" + c.output)));
    std::string error;
    const std::optional<TemplateContent> content =
        testing_support::ReadTemplateFile(Output(c.output), error);
    ASSERT_TRUE(content) << error;
    EXPECT_EQ(content->template_title + ".rux", c.output);
  }
}

// The system's files, but with the root folder "/" standing for the folder
// `root`: the root's files are listed and read from there.
class FilesWithRootAt final : public textops::FileSystem {
 public:
  // Forwards every call to the local file system after mapping the path through InRoot.
  explicit FilesWithRootAt(std::string root) : root_(std::move(root)) {}

  std::unique_ptr<textops::SequentialFile> OpenSequentialFile(std::string_view path) override {
    return local_.OpenSequentialFile(InRoot(path));
  }
  std::unique_ptr<textops::FileReplacement> CreateFileReplacement(std::string_view path) override {
    return local_.CreateFileReplacement(InRoot(path));
  }
  bool FileExists(std::string_view path) override { return local_.FileExists(InRoot(path)); }
  std::optional<std::vector<std::string>> ListFiles(std::string_view folder) override {
    return local_.ListFiles(InRoot(folder));
  }
  textops::MoveResult MoveToNewName(std::string_view from, std::string_view to) override {
    return local_.MoveToNewName(InRoot(from), InRoot(to));
  }
  std::optional<std::string> CreateTemporaryFolder(std::string_view folder) override {
    return local_.CreateTemporaryFolder(InRoot(folder));
  }
  bool RemoveFolderWithFiles(std::string_view folder) override {
    return local_.RemoveFolderWithFiles(InRoot(folder));
  }

 private:
  // "/" and "/name" are in the root; deeper paths are where they are.
  std::string InRoot(std::string_view path) const {
    // Worked paths: "/" gives root_; "/a.txt" gives root_ + "/a.txt"; "/x/y" has a second slash
    // and is used as it stands, so deeper paths such as the run directory's output file reach the
    // real disk unchanged.
    if (path == "/") return root_;
    if (path.starts_with('/') && path.find('/', 1) == std::string_view::npos) {
      return root_ + std::string(path);
    }
    return std::string(path);
  }

  // A reference bound to the local file system, taken when each object is built. root_ is const,
  // so the mapping never changes.
  textops::FileSystem& local_ = textops::LocalFileSystem();
  const std::string root_;
};

TEST_F(FolderJobTest, RootFolderGivesTheRootsName) {
  FilesWithRootAt files(MakeFolder("root", {{"b.txt", "b"}, {"a.txt", "a"}}));
  JobSettings settings;
  settings.files = &files;
  // Converting "/" must use the fixed root name for the template instead of an empty last path
  // part, while the root's two files still come out in sorted order.
  ASSERT_TRUE(ConvertTextFolder("/", message_, settings));
  EXPECT_EQ(message_, Utf8ToText("文件已保存：" + dir_.File("out/根目录.rux")));
  std::string error;
  const std::optional<TemplateContent> content =
      testing_support::ReadTemplateFile(Output("根目录.rux"), error);
  ASSERT_TRUE(content) << error;
  EXPECT_EQ(content->template_title, "根目录");
  EXPECT_EQ(content->entries, (std::vector<TemplateEntry>{{"a", {"a"}}, {"b", {"b"}}}));
}

TEST_F(FolderJobTest, LinksCountAsWhatTheyPointTo) {
  const std::string folder = MakeFolder("links", {{"real.txt", "real"}, {"sub/", ""}});
  const fs::path path = dir_.File("in/links");
  // A symlink to a file counts as a text file. A directory symlink whose name ends in ".txt" is
  // passed over like any subfolder, so only two names are listed.
  fs::create_symlink(path / "real.txt", path / "link.txt");
  fs::create_directory_symlink(path / "sub", path / "folder link.txt");
  EXPECT_EQ(TextFilesIn(folder), (std::vector<std::string>{"link.txt", "real.txt"}));
  ASSERT_TRUE(ConvertTextFolder(folder, message_));
  std::string error;
  const std::optional<TemplateContent> content =
      testing_support::ReadTemplateFile(Output("links.rux"), error);
  ASSERT_TRUE(content) << error;
  // The link's entry holds the target's lines under the link's own name.
  EXPECT_EQ(content->entries, (std::vector<TemplateEntry>{{"link", {"real"}}, {"real", {"real"}}}));
}

TEST_F(FolderJobTest, NothingToConvertKeepsTheEarlierOutput) {
  WriteFile(dir_.File("out/f.rux"), "earlier");
  // An empty .txt file and a non-.txt file give no entry, so the job fails and must leave the
  // earlier output untouched.
  EXPECT_FALSE(Convert("f", {{"a.txt", ""}, {"b.md", "not taken"}}));
  EXPECT_EQ(message_, Utf8ToText(kAllEmpty));
  EXPECT_EQ(Output("f.rux"), "earlier");
}

TEST_F(FolderJobTest, VanishedFolderLeavesTheMessageAndWritesNothing) {
  const std::string folder = MakeFolder("gone", {{"a.txt", "line"}});
  fs::remove_all(dir_.File("in/gone"));
  message_ = "before";
  // A folder that cannot be listed fails without setting a message, unlike the all-empty case, and
  // nothing appears in out/.
  EXPECT_FALSE(ConvertTextFolder(folder, message_));
  EXPECT_EQ(message_, "before");
  EXPECT_TRUE(OutputEntries().empty());
}

TEST_F(FolderJobTest, FailedWritesKeepTheEarlierOutput) {
  const std::string failure = Utf8ToText("w.rux文件写入失败。");
  // a.txt holds 100 bytes, so the document is surely longer than the 100-byte file size limit used
  // below.
  const std::string folder = MakeFolder("w", {{"a.txt", std::string(100, 'a')}, {"b.txt", "b"}});

  WriteFile(dir_.File("out/w.rux"), "earlier");
  // With write permission taken from the earlier output, the job must report the write failure and
  // leave the old bytes in place.
  fs::permissions(dir_.File("out/w.rux"), fs::perms::owner_read);
  EXPECT_FALSE(ConvertTextFolder(folder, message_));
  EXPECT_EQ(message_, failure);
  EXPECT_EQ(Output("w.rux"), "earlier");

  // Write permission comes back first, so that the second failure comes from the size limit alone.
  fs::permissions(dir_.File("out/w.rux"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(
      testing_support::WithFileSizeLimit(100, [&] { return ConvertTextFolder(folder, message_); }));
  EXPECT_EQ(message_, failure);
  EXPECT_EQ(Output("w.rux"), "earlier");
  // After the failed write, out/ holds only the earlier file, with no partly written or temporary
  // file left.
  EXPECT_EQ(OutputEntries(), std::vector<std::string>{"w.rux"});

  // A run directory that was never created makes the write fail. The failure message still names
  // only the output file.
  textops::SetRunDirectory(dir_.File("gone"));
  EXPECT_FALSE(ConvertTextFolder(folder, message_));
  EXPECT_EQ(message_, failure);
}

}  // namespace
}  // namespace conversion
