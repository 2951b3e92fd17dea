/*
 * Writes and reads the legacy save format, a tagged and seeded header followed by scrambled name
 * and value records, and checks what survives odd input. WriteSample sends seven records through
 * whichever stream it gets; the format tests keep them in a vector, the file tests put them on
 * disk in a temporary writable folder. A save runs from BeginSave over the writes to EndSave,
 * which closes the stream, and a file takes its final name only then. The last tests cover the
 * folder lock, partly from child processes, and the removal of leftover temporary files.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/save/kvSaveLegacy.h"
#include "ChildProcess.h"
#include "TestFolders.h"
#include "tests/support/LogCapture.h"

namespace {

// Records written by most tests, in this order.
void WriteSample(kvSaveRWWrapperLegacy* stream) {
    // A failed ASSERT returns from this helper alone and the calling test goes on, so callers
    // check the bytes or the file themselves.
    kvSaveLegacy save;
    ASSERT_TRUE(save.BeginSave(stream));
    save.WriteInt("A", 18);
    // The array has zeros inside on purpose. A zero ends a record, so arrays are stored as base64
    // text, where these bytes cannot cut the record short.
    const uint8_t z0[5] = {0, 1, 2, 1, 0};
    save.WriteArrayD("Z", 0, z0, sizeof z0);
    save.WriteBool("E", false);
    save.WriteFloat("P", 12.5f);
    save.WriteString("name", "two words");
    // The D variants append the number to the name: this record is "L3", the array above "Z0" and
    // the string below "S12".
    save.WriteIntD("L", 3, -7);
    save.WriteStringD("S", 12, "x");
    save.EndSave();
}

std::vector<uint8_t> Sample() {
    std::vector<uint8_t> bytes;
    // The stream writes straight into bytes, which is complete once WriteSample has ended the
    // save.
    kvSaveRWWrapperVectorLegacy stream(bytes);
    WriteSample(&stream);
    return bytes;
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_folder.Made());
        engine::FileUtils::Get().SetWritablePath(_dir);
    }
    std::vector<uint8_t> ReadFile(const std::string& name) {
        std::vector<uint8_t> out;
        engine::FileUtils::Get().GetDataFromFile(_dir + name, out);
        return out;
    }
    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"spanwise-legacy"};
    // Initialised from _folder and therefore declared after it. The path ends with a slash, as
    // file names are appended to it directly.
    std::string _dir = _folder.Path();
};

using LegacyFile = TempFolder;

}  // namespace

TEST(SaveLegacyFormat, HeaderAndEveryValueKindRoundTrip) {
    std::vector<uint8_t> bytes = Sample();
    // Four bytes of tag, four of seed and the end marker make 9, the least a finished save can
    // have. The fatal check also keeps memcmp inside the data.
    ASSERT_GE(bytes.size(), 9u);
    EXPECT_EQ(std::memcmp(bytes.data(), "KV00", 4), 0);
    EXPECT_EQ(bytes.back(), 0);  // unscrambled end marker

    kvSaveRWWrapperVectorLegacy stream(bytes);
    kvSaveLegacy load;
    ASSERT_TRUE(load.BeginLoad(&stream));
    EXPECT_EQ(load.ReadInt("A", 0), 18);
    // Filled with a value that is not in the record, so a read that reports success without
    // copying is noticed. The defaults below differ from the stored values for the same reason.
    uint8_t z0[5] = {9, 9, 9, 9, 9};
    EXPECT_TRUE(load.ReadArrayD("Z", 0, z0, sizeof z0));
    EXPECT_EQ(std::vector<uint8_t>(z0, z0 + 5), (std::vector<uint8_t>{0, 1, 2, 1, 0}));
    EXPECT_FALSE(load.ReadBool("E", true));
    EXPECT_FLOAT_EQ(load.ReadFloat("P", 0), 12.5f);
    EXPECT_EQ(load.ReadString("name", ""), "two words");
    EXPECT_EQ(load.ReadIntD("L", 3, 0), -7);
    EXPECT_EQ(load.ReadStringD("S", 12, ""), "x");
    load.EndLoad();
}

TEST(SaveLegacyFormat, LookupsScanOnceAndRewind) {
    std::vector<uint8_t> bytes = Sample();
    kvSaveRWWrapperVectorLegacy stream(bytes);
    kvSaveLegacy load;
    ASSERT_TRUE(load.BeginLoad(&stream));
    // Out of written order, absent names, prefixes of other names and repeats.
    EXPECT_EQ(load.ReadString("name", "-"), "two words");
    // An absent name costs a scan to the end of the data; the lookup of "A", the first record,
    // then has to start again from the beginning.
    EXPECT_EQ(load.ReadInt("missing", 5), 5);
    EXPECT_EQ(load.ReadInt("A", 0), 18);
    EXPECT_EQ(load.ReadInt("A", 0), 18);
    EXPECT_EQ(load.ReadString("nam", "default"), "default");
    EXPECT_EQ(load.ReadInt("L", 1), 1);  // "L3" is not "L"
    EXPECT_EQ(load.ReadIntD("L", 3, 0), -7);
    EXPECT_FLOAT_EQ(load.ReadFloat("P", 0), 12.5f);
    // The record exists, so the default 4 is not used: text without digits converts to 0.
    EXPECT_EQ(load.ReadInt("Z0", 4), 0);  // base64 text read as a number: no digits
    load.EndLoad();
}

// A lookup first tries the record after the last one found and only then scans from the start.
// Files read in written order thus need no search, and equal names come out one after the other.
TEST(SaveLegacyFormat, DuplicateNamesAreReadInWrittenOrder) {
    std::vector<uint8_t> bytes;
    kvSaveRWWrapperVectorLegacy stream(bytes);
    kvSaveLegacy save;
    ASSERT_TRUE(save.BeginSave(&stream));
    save.WriteInt("A", 1);
    save.WriteInt("A", 2);
    save.WriteInt("B", 5);
    save.WriteInt("B", 6);
    save.EndSave();
    kvSaveLegacy load;
    ASSERT_TRUE(load.BeginLoad(&stream));
    EXPECT_EQ(load.ReadInt("A", 0), 1);
    EXPECT_EQ(load.ReadInt("A", 0), 2);  // the very next record
    EXPECT_EQ(load.ReadInt("A", 0), 1);  // next is B: the scan from the start finds the first A
    // The reading place is behind the first A, and the next record is the second A, not B. The
    // scan from the start then finds the first B, which is 5.
    EXPECT_EQ(load.ReadInt("B", 0), 5);
    EXPECT_EQ(load.ReadInt("B", 0), 6);
    // After the last B no record is left, so the scan starts over and returns the first B again.
    EXPECT_EQ(load.ReadInt("B", 0), 5);
}

TEST(SaveLegacyFormat, EmptyValuesAndConversions) {
    std::vector<uint8_t> bytes;
    kvSaveRWWrapperVectorLegacy stream(bytes);
    kvSaveLegacy save;
    ASSERT_TRUE(save.BeginSave(&stream));
    save.WriteString("empty", "");
    save.WriteString("big", "99999999999999999999");
    save.WriteString("two", "2");
    save.WriteString("huge", "1e300");
    // A null pointer is accepted together with length 0. The record reads back as if it were
    // absent, so a caller cannot tell an empty array from a missing one.
    save.WriteArray("none", nullptr, 0);
    save.EndSave();
    kvSaveLegacy load;
    ASSERT_TRUE(load.BeginLoad(&stream));
    // An empty value counts as no value, for strings and numbers alike: the default is returned.
    EXPECT_EQ(load.ReadString("empty", "def"), "def");
    EXPECT_EQ(load.ReadInt("empty", 4), 4);
    // A number too large for an int stops at the largest int and does not wrap around.
    EXPECT_EQ(load.ReadInt("big", 0), 2147483647);
    EXPECT_FALSE(load.ReadBool("two", true));  // only 1 is true
    // 1e300 fits a double but not a float, and becomes infinity.
    EXPECT_TRUE(std::isinf(load.ReadFloat("huge", 0)));
    uint8_t untouched = 7;
    EXPECT_FALSE(load.ReadArray("none", &untouched, 0));
}

TEST(SaveLegacyFormat, ArrayOfAnotherLengthIsNotTaken) {
    std::vector<uint8_t> bytes;
    kvSaveRWWrapperVectorLegacy stream(bytes);
    kvSaveLegacy save;
    ASSERT_TRUE(save.BeginSave(&stream));
    std::vector<uint8_t> forty(40, 2);
    save.WriteArray("Z0", forty.data(), forty.size());
    save.EndSave();
    kvSaveLegacy load;
    ASSERT_TRUE(load.BeginLoad(&stream));
    std::vector<uint8_t> sixty(60, 9);
    // The stored length must equal the requested one. 40 bytes are not copied into a buffer of 60,
    // which stays all nines, and the failed try does not stop the later read with the right
    // length.
    EXPECT_FALSE(load.ReadArray("Z0", sixty.data(), sixty.size()));
    EXPECT_EQ(sixty, std::vector<uint8_t>(60, 9));
    std::vector<uint8_t> back(40, 0);
    EXPECT_TRUE(load.ReadArray("Z0", back.data(), back.size()));
    EXPECT_EQ(back, forty);
}

TEST(SaveLegacyFormat, RejectedHeaders) {
    // In order: nothing at all, a tag cut short, a tag with another last digit, and a good tag
    // with only three of the four seed bytes.
    const std::vector<std::vector<uint8_t>> rejected = {
        {}, {'K', 'V', '0'}, {'K', 'V', '0', '1', 1, 2, 3, 4, 0}, {'K', 'V', '0', '0', 1, 2, 3}};
    // Taken by value because the stream needs a vector it may change, and the list is const.
    for (std::vector<uint8_t> bytes : rejected) {
        kvSaveRWWrapperVectorLegacy stream(bytes);
        kvSaveLegacy load;
        EXPECT_FALSE(load.BeginLoad(&stream)) << bytes.size();
        // Reading after a refused BeginLoad is allowed and gives the default.
        EXPECT_EQ(load.ReadInt("A", 3), 3);
    }
    // Header and seed only: a valid file without values.
    std::vector<uint8_t> bare = {'K', 'V', '0', '0', 1, 2, 3, 4};
    kvSaveRWWrapperVectorLegacy stream(bare);
    kvSaveLegacy load;
    // Even the end marker may be absent; the end of the data ends the records as well.
    ASSERT_TRUE(load.BeginLoad(&stream));
    EXPECT_EQ(load.ReadInt("A", 3), 3);
    EXPECT_EQ(load.ReadString("A", "d"), "d");
}

TEST(SaveLegacyFormat, DamagedByteLosesOnlyTheRecordItHits) {
    const std::vector<uint8_t> good = Sample();
    // Locate each record's bytes by decoding the unscrambled structure: a byte hit alters the
    // byte itself and the next one, so hits away from a record's last two bytes stay inside it.
    std::vector<size_t> ends;  // offset of each record's terminating zero
    {
        // The chain starts with the last seed byte, at offset 7; from then on it is the scrambled
        // byte before the current one.
        uint8_t chain = good[7];
        size_t i = 0;
        // Stops before the last byte, the end marker, which is not scrambled and would decode to
        // nonsense.
        for (size_t p = 8; p + 1 < good.size(); ++p, ++i) {
            // Each byte is mixed with its scrambled predecessor, one of the four seed bytes chosen
            // by its place in the record, and the fixed key. A changed byte therefore spoils
            // itself and, through the chain, its successor, and nothing after that.
            uint8_t plain = good[p] ^ chain ^ good[4 + (i & 3)] ^ kvSaveLegacy::SCRAMBLE_KEY;
            chain = good[p];
            if (plain == 0) {
                ends.push_back(p);
                // The loop's ++i turns this into 0, as unsigned numbers wrap. The seed position
                // starts anew with each record, so a record that changes cannot shift the decoding
                // of the next; the chain runs on across records.
                i = static_cast<size_t>(-1);
            }
        }
    }
    // One end for each record of WriteSample. found below has the same seven places in the same
    // order, so a record added there needs a line here.
    ASSERT_EQ(ends.size(), 7u);
    size_t start = 8;
    for (size_t r = 0; r < ends.size(); ++r) {
        // "A 18" fills offsets 8 to 11 with its zero at 12, so the hits go to 8, 9 and 10. A hit
        // at 11 would also change the zero and join the record to the next one.
        for (size_t p = start; p + 1 < ends[r]; ++p) {
            std::vector<uint8_t> bytes = good;
            // Flipping the lowest bit cannot turn a printable character into zero, so no hit
            // splits a record in two.
            bytes[p] ^= 0x01;
            kvSaveRWWrapperVectorLegacy stream(bytes);
            kvSaveLegacy load;
            ASSERT_TRUE(load.BeginLoad(&stream));
            uint8_t z0[5] = {9, 9, 9, 9, 9};
            bool found[7] = {load.ReadInt("A", -1) == 18,
                             load.ReadArrayD("Z", 0, z0, 5),
                             load.ReadBool("E", true) == false,
                             load.ReadFloat("P", 0) == 12.5f,
                             load.ReadString("name", "") == "two words",
                             load.ReadIntD("L", 3, 0) == -7,
                             load.ReadStringD("S", 12, "") == "x"};
            for (size_t k = 0; k < 7; ++k) {
                // The record that was hit may be lost or read with another value; either is
                // accepted.
                if (k == r) continue;
                EXPECT_TRUE(found[k]) << "record " << k << " lost by a hit at " << p;
            }
        }
        start = ends[r] + 1;
    }
}

TEST(SaveLegacyFormat, OverlongRecordIsWrittenWholeAndSkipped) {
    engine::LogCapture log;
    std::vector<uint8_t> bytes;
    kvSaveRWWrapperVectorLegacy stream(bytes);
    kvSaveLegacy save;
    ASSERT_TRUE(save.BeginSave(&stream));
    const std::string longName(64, 'n'), longText(1000, 't');
    save.WriteString(longName.c_str(), longText);
    save.WriteString("ok", std::string(255, 's'));
    save.WriteInt("after", 1);
    save.WriteString("tail", "t");
    save.EndSave();
    // Only the name of 64 characters brings this message. The long value under "ok" is written
    // without it.
    EXPECT_EQ(log.Count("name too long"), 1);
    // The first record alone has 64 characters of name, a space and 1000 of text, 1065 in all.
    EXPECT_GT(bytes.size(), 1064u);  // the whole record was written, no buffer cut it

    kvSaveLegacy load;
    ASSERT_TRUE(load.BeginLoad(&stream));
    EXPECT_EQ(load.ReadString(longName.c_str(), "d"), "d");  // beyond what a lookup can find
    EXPECT_EQ(load.ReadString("ok", "d"), "d");              // "ok " and 255 characters: 258
    EXPECT_EQ(load.ReadString("tail", ""), "t");             // records past a long one are still found
    // "after" stands before "tail", so this lookup starts again from the beginning and has to pass
    // both long records once more.
    EXPECT_EQ(load.ReadInt("after", 0), 1);
}

TEST(SaveLegacyFormat, MultiStreamWritesOnly) {
    engine::LogCapture log;
    std::vector<uint8_t> a, b;
    // The multi stream is given pointers, so the streams are declared before it and outlive it.
    kvSaveRWWrapperVectorLegacy sa(a), sb(b);
    kvSaveRWMultiWrapperLegacy multi;
    multi.Add(&sa);
    multi.Add(&sb);
    WriteSample(&multi);
    EXPECT_FALSE(a.empty());
    // The records are scrambled once and the same bytes go to both streams, seed included.
    EXPECT_EQ(a, b);
    kvSaveLegacy load;
    EXPECT_FALSE(load.BeginLoad(&multi));
    EXPECT_EQ(log.Count("only write is supported"), 1);
    // At least one, since the number of stream calls a refused BeginLoad makes is not part of the
    // rule. The exact count is checked below on a cleared log.
    EXPECT_GE(log.Count("Not Supported"), 1);
    char c;
    log.Clear();
    multi.Read(&c, 1);
    multi.IsEOF();
    multi.Seek(0, 0);
    EXPECT_EQ(log.Count("Not Supported"), 3);
}

TEST(SaveLegacyFormat, VectorStreamEndAndSeek) {
    std::vector<uint8_t> data = {1, 2, 3};
    kvSaveRWWrapperVectorLegacy s(data);
    ASSERT_TRUE(s.Open(false));
    uint8_t buf[8];
    EXPECT_EQ(s.Read(buf, 2), 2u);
    EXPECT_FALSE(s.IsEOF());
    // Asking for 8 with one byte left returns 1, and after this short read the end is reported.
    EXPECT_EQ(s.Read(buf, 8), 1u);
    EXPECT_TRUE(s.IsEOF());
    // Origin 2 means the end, and the offset counts backwards from it: 1 places the reader on the
    // last byte, 3. With fseek a positive offset would go past the end.
    s.Seek(1, 2);
    EXPECT_EQ(s.Read(buf, 8), 1u);
    EXPECT_EQ(buf[0], 3);
    // Ten back from the end of three bytes stops at the start, so all three are read again.
    s.Seek(10, 2);
    EXPECT_EQ(s.Read(buf, 8), 3u);
    // Opening for writing empties the vector at once, so the old content is gone even if nothing
    // is written afterwards.
    ASSERT_TRUE(s.Open(true));
    EXPECT_TRUE(data.empty());
}

TEST_F(LegacyFile, FileAndVectorHoldTheSameBytes) {
    std::vector<uint8_t> copy;
    // A null name stands for the default file name, "save", as the comparison with that file
    // shows.
    kvSaveRWWrapperFilenameLegacy file(nullptr);
    kvSaveRWWrapperVectorLegacy vec(copy);
    kvSaveRWMultiWrapperLegacy multi;
    multi.Add(&file);
    multi.Add(&vec);
    WriteSample(&multi);
    EXPECT_TRUE(file.HasWritten());
    EXPECT_EQ(ReadFile("save"), copy);

    kvSaveLegacy load;
    kvSaveRWWrapperFilenameLegacy reader("save");
    ASSERT_TRUE(load.BeginLoad(&reader));
    EXPECT_EQ(load.ReadString("name", ""), "two words");
    EXPECT_EQ(load.ReadInt("missing", 2), 2);
    EXPECT_EQ(load.ReadInt("A", 0), 18);  // after the end was met, the rewind still works
    load.EndLoad();
}

TEST_F(LegacyFile, InterruptedOrFailedWriteKeepsTheOldFile) {
    {
        kvSaveRWWrapperFilenameLegacy file("save");
        WriteSample(&file);
    }
    const std::vector<uint8_t> old = ReadFile("save");
    // Two empty vectors would compare equal below and prove nothing, so the first save must really
    // be there.
    ASSERT_FALSE(old.empty());
    {
        // Killed between the first and the last byte: the stream is never closed.
        kvSaveRWWrapperFilenameLegacy file("save");
        kvSaveLegacy save;
        ASSERT_TRUE(save.BeginSave(&file));
        // The block ends without EndSave. Destroying the stream must neither finish the write nor
        // put the partial file in place of the old one.
        save.WriteInt("A", 1);
    }
    EXPECT_EQ(ReadFile("save"), old);

    // A write that cannot reach the file is logged and leaves no temporary file.
    engine::LogCapture log;
    // A folder already has the target's name, and a file cannot be renamed over a folder. Writing
    // the temporary file works, so the failure comes at the very last step.
    ASSERT_EQ(::mkdir((_dir + "blocked").c_str(), 0755), 0);
    kvSaveRWWrapperFilenameLegacy blocked("blocked");
    WriteSample(&blocked);
    EXPECT_FALSE(blocked.HasWritten());
    EXPECT_EQ(log.CountContaining("could not write save " + _dir + "blocked (could not rename"), 1);
    EXPECT_EQ(log.CountContaining("Is a directory"), 1);
    EXPECT_FALSE(engine::FileUtils::Get().IsFileExist(_dir + "blocked.tmp"));
}

TEST_F(LegacyFile, UncreatableFileIsLogged) {
    engine::LogCapture log;
    kvSaveRWWrapperFilenameLegacy file("no/such/folder/save");
    kvSaveLegacy save;
    EXPECT_FALSE(save.BeginSave(&file));
    // The caller ignores the failed BeginSave. Writing and ending are still allowed, and the error
    // stays logged once.
    save.WriteInt("A", 1);
    save.EndSave();
    // At error level, with the path and the cause.
    EXPECT_EQ(log.Count("could not create save " + _dir + "no/such/folder/save: No such file or directory"), 1);
    kvSaveLegacy load;
    EXPECT_FALSE(load.BeginLoad(&file));
}

TEST_F(LegacyFile, StreamThatFailedToOpenWritesNothingOnClose) {
    // The stream has to remember that Open failed. If Close tried again once the folder exists, it
    // would leave a file with only a tag in it, which no load accepts.
    kvSaveRWWrapperFilenameLegacy file("later/save");
    EXPECT_FALSE(file.Open(true));  // no such folder yet
    ASSERT_EQ(::mkdir((_dir + "later").c_str(), 0755), 0);  // the file could be made by Close
    file.Write("KV00", 4);
    file.Close();
    EXPECT_FALSE(file.HasWritten());
    EXPECT_FALSE(engine::FileUtils::Get().IsFileExist(_dir + "later/save"));
}

TEST_F(LegacyFile, FolderLockIsHeldByOneInstanceAtATime) {
    engine::LogCapture log;
    {
        kvSaveFolderLock first;
        ASSERT_TRUE(first.Acquire(_dir));
        // Another process, as a second game would be, and a second lock in this one.
        EXPECT_TRUE(RunInChild([this] {
            kvSaveFolderLock other;
            return !other.Acquire(_dir);
        }));
        kvSaveFolderLock second;
        EXPECT_FALSE(second.Acquire(_dir));
        EXPECT_FALSE(second.IsHeld());
        // One message, from second: what the child logs stays in its own copy of memory.
        EXPECT_EQ(log.Count("progress folder " + _dir + " is in use by another instance"), 1);
    }
    // The first lock was released by its destructor at the end of the block, with no explicit
    // call.
    kvSaveFolderLock after;
    EXPECT_TRUE(after.Acquire(_dir));
    kvSaveFolderLock nowhere;
    // The lock does not create a missing folder; it reports the failure.
    EXPECT_FALSE(nowhere.Acquire(_dir + "no/such/"));
    EXPECT_EQ(log.CountContaining("could not create " + _dir + "no/such/save.lock"), 1);
}

// Only a lock held by another live game is "in use"; every other failure names its own cause, and a
// folder named "save.lock" is locked as it stands instead of blocking every start.
TEST_F(LegacyFile, FolderLockFailuresNameTheirCause) {
    using R = kvSaveFolderLock::Result;
    engine::LogCapture log;
    ASSERT_TRUE(engine::FileUtils::Get().WriteDataToFile({'x'}, _dir + "file"));
    // The trailing slash makes the system treat the plain file as a folder. 300 characters exceed
    // the 255 bytes that common file systems allow for one name.
    const struct {
        const char* what;
        std::string folder;
        const char* cause;
    } cases[] = {{"a file on the path", _dir + "file/", "Not a directory"},
                 {"a path too long", _dir + std::string(300, 'n') + "/", "File name too long"}};
    for (const auto& c : cases) {
        kvSaveFolderLock lock;
        EXPECT_EQ(lock.Take(c.folder), R::FAILED) << c.what;
        EXPECT_NE(lock.LastError().find(c.cause), std::string::npos) << c.what << ": " << lock.LastError();
        EXPECT_EQ(log.CountContaining(c.cause), 1) << c.what;
        // Each case counts its own cause, and the last pass leaves the log empty for the check at
        // the end.
        log.Clear();
    }
    // A read-only folder, for a user that may not write there.
    ASSERT_EQ(::mkdir((_dir + "ro").c_str(), 0555), 0);
    // The other user must be able to pass through the temporary folder to reach "ro"; otherwise
    // the refusal would come from the outer folder and say nothing about the inner one.
    ASSERT_EQ(::chmod(_dir.c_str(), 0755), 0);
    // Root is not stopped by the mode bits, so this check needs a process without its rights.
    EXPECT_TRUE(RunUnprivileged([this] {
        engine::LogCapture inChild;
        kvSaveFolderLock lock;
        return lock.Take(_dir + "ro/") == R::FAILED &&
               lock.LastError() == "could not create " + _dir + "ro/save.lock: Permission denied";
    }));
    // "save.lock" a folder: held, and still exclusive.
    ASSERT_EQ(::mkdir((_dir + "save.lock").c_str(), 0755), 0);
    kvSaveFolderLock first;
    EXPECT_EQ(first.Take(_dir), R::HELD);
    EXPECT_TRUE(RunInChild([this] {
        engine::LogCapture inChild;
        kvSaveFolderLock other;
        return other.Take(_dir) == R::IN_USE;
    }));
    // Taking the folder as a lock is silent. The child's refusal went to the child's own capture.
    EXPECT_EQ(log.Entries().size(), 0u);
}

// What writers killed mid-write left (temporary files of the save and of the cloud's snapshots)
// goes at start; a player's own files that merely look alike stay.
TEST_F(LegacyFile, LeftoversOfKilledWritersAreRemoved) {
    // Temporary names carry a random or numbered ending, after ".tmp" or directly after the save's
    // name.
    const std::vector<std::string> leftovers = {"save.tmp.a1B2c3", "save.Xy7pQ2", "save.1.tmp.abcdef",
                                                "cloud/snapshot.tmp140213.1767000000000"};
    // "save.backup" has six letters after the dot, just like the leftover "save.Xy7pQ2", so the
    // length of the ending alone must not decide.
    const std::vector<std::string> kept = {"save", "save.1", "save.lock", "save.backup", "save.unreadable",
                                           "save.damaged", "save.tmp", "notes.txt", "cloud/snapshot"};
    ASSERT_EQ(::mkdir((_dir + "cloud").c_str(), 0755), 0);
    // Both groups get the same single byte, so nothing but the name can tell a leftover from a
    // player's file.
    for (const auto& name : leftovers) ASSERT_TRUE(engine::FileUtils::Get().WriteDataToFile({'K'}, _dir + name));
    for (const auto& name : kept) ASSERT_TRUE(engine::FileUtils::Get().WriteDataToFile({'K'}, _dir + name));
    engine::LogCapture log;
    EXPECT_EQ(kvSaveFolderLock::RemoveLeftovers(_dir), int(leftovers.size()));
    for (const auto& name : leftovers) {
        EXPECT_FALSE(engine::FileUtils::Get().IsFileExist(_dir + name)) << name;
        EXPECT_EQ(log.Count("removed " + _dir + name + ", left by an interrupted write"), 1) << name;
    }
    for (const auto& name : kept) EXPECT_TRUE(engine::FileUtils::Get().IsFileExist(_dir + name)) << name;
}

TEST_F(LegacyFile, CloseThatFailedIsReportedByEndSave) {
    ASSERT_EQ(::mkdir((_dir + "taken").c_str(), 0755), 0);  // the rename over it fails
    kvSaveRWWrapperFilenameLegacy blocked("taken");
    std::vector<uint8_t> copy;
    kvSaveRWWrapperVectorLegacy vec(copy);
    kvSaveRWMultiWrapperLegacy multi;
    // The good stream comes first and the failing one second: one failed close is enough for
    // EndSave to return false, whatever the other stream did.
    multi.Add(&vec);
    multi.Add(&blocked);
    kvSaveLegacy save;
    ASSERT_TRUE(save.BeginSave(&multi));
    save.WriteInt("A", 1);
    // Captured from here on, because the rename happens when EndSave closes the stream.
    engine::LogCapture log;
    EXPECT_FALSE(save.EndSave());
    EXPECT_EQ(log.CountContaining("could not write save"), 1);
    kvSaveRWWrapperFilenameLegacy fine("fine");
    // The same object is used again: a failed save must not colour the result of the next.
    ASSERT_TRUE(save.BeginSave(&fine));
    EXPECT_TRUE(save.EndSave());
}
