/*
 * Exercises the DataFiles store through its static calls: which names it accepts, what a write
 * leaves on disk, what a read returns and how a failure is reported. Several tests also look into
 * dataDir() directly, so a stray file is caught even when the call's own result looks right. Those
 * directory checks need the folder to be empty when a test starts.
 */
#include "services_fixture.h"

#include <fstream>

#include "engine/services/data_files.h"

using engine::DataFiles;

class DataFilesTest : public ServicesTest {};

TEST_F(DataFilesTest, NamesFromOutsideAreRefusedWithALogLine) {
    // The explicit length 3 keeps the embedded NUL; built from the bare literal, the string would
    // end after "a". The last entry is one character over the limit.
    const std::string refused[] = {"", "../x", "a/b", "/etc/passwd", "..", ".", "a\\b", "x..y", std::string("a\0b", 3),
                                   "line\nbreak", std::string(DataFiles::kMaxNameLength + 1, 'a')};
    for (const auto& name : refused) {
        // Without clearing, the line logged for the first name would satisfy the check for the
        // names after it.
        log().clear();
        EXPECT_FALSE(DataFiles::isValidName(name)) << name;
        EXPECT_FALSE(DataFiles::writeText(name, "x")) << name;
        EXPECT_FALSE(DataFiles::read(name)) << name;
        EXPECT_FALSE(DataFiles::exists(name)) << name;
        EXPECT_TRUE(log().contains("Refused data file name")) << name;
    }
    // Nothing was written anywhere near the folder.
    EXPECT_FALSE(std::filesystem::exists(dataDir().parent_path() / "x"));
    EXPECT_TRUE(std::filesystem::is_empty(dataDir()));
}

TEST_F(DataFilesTest, PlainNamesAreAccepted) {
    for (const char* name : {"IAS_1a.png", "analytics_events.jsonl", ".hidden", "a b", "navmesh-cache.bin"})
        EXPECT_TRUE(DataFiles::isValidName(name)) << name;
}

TEST_F(DataFilesTest, WriteReplacesTheFileWholeAndLeavesNoTemporary) {
    EXPECT_FALSE(DataFiles::exists("IAS_1a.png"));
    // The first text is the longer one on purpose: overwriting in place without truncating would
    // read back as "secondversion, longer".
    ASSERT_TRUE(DataFiles::writeText("IAS_1a.png", "first version, longer"));
    ASSERT_TRUE(DataFiles::writeText("IAS_1a.png", "second"));
    EXPECT_TRUE(DataFiles::exists("IAS_1a.png"));
    EXPECT_EQ(DataFiles::readText("IAS_1a.png").value_or(""), "second");
    size_t files = 0;
    // Counts directory entries of any name, so a leftover temporary would make it 2.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dataDir())) ++files;
    EXPECT_EQ(files, 1u);
}

TEST_F(DataFilesTest, BinaryContentSurvivesAndEmptyFilesAreFiles) {
    // Holds bytes that text handling would alter: 0 ends a C string, and 10 and 13 are the newline
    // characters.
    std::vector<uint8_t> bytes = {0, 1, 2, 255, 0, 10, 13};
    ASSERT_TRUE(DataFiles::write("blob.bin", bytes));
    EXPECT_EQ(DataFiles::read("blob.bin").value_or(std::vector<uint8_t>{}), bytes);
    ASSERT_TRUE(DataFiles::write("empty.bin", {}));
    auto empty = DataFiles::read("empty.bin");
    // The optional must be engaged here, since a disengaged one means the read failed.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(DataFilesTest, MissingFileReadFailsWithAnErrorText) {
    std::string error;
    EXPECT_FALSE(DataFiles::read("missing.png", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(DataFilesTest, AWriteThatCannotHappenFailsAndKeepsTheOldFile) {
    ASSERT_TRUE(DataFiles::writeText("keep.txt", "old"));
    // A folder of the target's name makes the rename fail.
    std::filesystem::create_directory(dataDir() / "taken");
    std::string error;
    EXPECT_FALSE(DataFiles::writeText("taken", "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(log().contains("Could not write data file"));
    EXPECT_EQ(DataFiles::readText("keep.txt").value_or(""), "old");
}

TEST_F(DataFilesTest, AppendAddsLines) {
    ASSERT_TRUE(DataFiles::append("lines.jsonl", "a\n"));
    ASSERT_TRUE(DataFiles::append("lines.jsonl", "b\n"));
    EXPECT_EQ(DataFiles::readText("lines.jsonl").value_or(""), "a\nb\n");
    // Appending goes through the same name check as writing.
    EXPECT_FALSE(DataFiles::append("../lines.jsonl", "c\n"));
}
