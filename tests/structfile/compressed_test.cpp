// gzip-compressed input and output: files recognised by their first bytes,
// damaged streams reported with the file and the reason, names ending in
// .gz written compressed.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "compressed_input.h"
#include "pdb_fixture.h"

namespace structfile_test {
namespace {

// The text of a gzip file, or "" when it does not decode.
std::string gunzip(const std::string& data) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
  std::string out;
  char buffer[1 << 15];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return status == Z_STREAM_END ? out : "";
}

std::string data_text(const std::string& name) {
  return read_file(std::string(PROTKIT_TEST_DATA) + "/" + name);
}

// Two trees compared through what put_pdb makes of them: every field that
// the writer carries, in one comparison.
std::string as_written(const Entry& e) { return e ? written(*e) : "(no tree)"; }

struct Read {
  Entry entry;
  std::string err;
};

Read read_bytes(const std::string& bytes, const std::string& name,
                std::string* path_out = nullptr) {
  const std::string path = scratch_path(name);
  write_file(path, bytes);
  testing::internal::CaptureStderr();
  Entry e(get_pdb(path.c_str(), 0, 0));
  std::string err = testing::internal::GetCapturedStderr();
  if (path_out != nullptr) *path_out = path;
  std::remove(path.c_str());
  return {std::move(e), std::move(err)};
}

TEST(CompressedInput, RealFilesReadAsTheirPlainText) {
  // Names do not matter: a compressed file under a plain name reads too.
  for (const std::string name : {"1ubq.pdb", "2btv.pdb", "1d3z.pdb", "pdb1gdr.ent"}) {
    for (const std::string file_name : {"in.pdb.gz", "in.ent.gz", "in.pdb"}) {
      SCOPED_TRACE(name + " as " + file_name);
      const Entry plain = read_data(name);
      ASSERT_TRUE(plain);
      const Read packed = read_bytes(gzip_member(data_text(name)), file_name);
      ASSERT_TRUE(packed.entry) << packed.err;
      EXPECT_EQ(packed.err, "");
      EXPECT_EQ(as_written(packed.entry), as_written(plain));
      EXPECT_EQ(packed.entry->nchains, plain->nchains);
    }
  }
}

TEST(CompressedInput, ConcatenatedMembersReadAsOneText) {
  // gzip -c a b > c, or cat a.gz b.gz: the texts run together.
  const std::string text = data_text("1ubq.pdb");
  const std::size_t third = text.size() / 3;
  const std::string parts = gzip_member(text.substr(0, third)) +
                            gzip_member(text.substr(third, third)) + gzip_member("") +
                            gzip_member(text.substr(2 * third));
  const Read packed = read_bytes(parts, "parts.pdb.gz");
  ASSERT_TRUE(packed.entry) << packed.err;
  EXPECT_EQ(packed.err, "");
  EXPECT_EQ(as_written(packed.entry), as_written(read_data("1ubq.pdb")));

  // A text that compresses a thousandfold, whose size the last member does
  // not tell: the decoder's room grows until it holds it.
  const std::string blanks(4 << 20, '\n');
  const Read spread = read_bytes(gzip_member(blanks) + gzip_member(text), "spread.pdb.gz");
  ASSERT_TRUE(spread.entry) << spread.err;
  EXPECT_EQ(as_written(spread.entry), as_written(read_data("1ubq.pdb")));
}

TEST(CompressedInput, EmptyFilesReadAsNoChains) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {{"a gzip stream of no text", gzip_member("")},
                        {"a file of no bytes named .gz", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = read_bytes(c.bytes, "empty.pdb.gz");
    ASSERT_TRUE(r.entry) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.entry->nchains, 0);
    EXPECT_STREQ(r.entry->compound, "");
  }
}

TEST(CompressedInput, DamagedStreamsAreErrorsNamingFileAndReason) {
  const std::string good = gzip_member(data_text("1ubq.pdb"));
  std::string bad_crc = good;
  bad_crc[bad_crc.size() - 6] ^= 0x55;  // inside the CRC-32 of the trailer
  std::string bad_length = good;
  bad_length[bad_length.size() - 2] ^= 0x01;  // the length of the trailer
  std::string bad_method = good;
  bad_method[2] = 7;  // no compression method but deflate (8) exists
  std::string bad_block = good;
  bad_block[10] = static_cast<char>(0x07);  // first block: type 3, which is reserved
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"cut in the middle", good.substr(0, good.size() / 2), "compressed data is truncated"},
      {"trailer missing", good.substr(0, good.size() - 8), "compressed data is truncated"},
      {"last byte missing", good.substr(0, good.size() - 1), "compressed data is truncated"},
      {"header only", good.substr(0, 10), "compressed data is truncated"},
      {"magic bytes only", good.substr(0, 2), "compressed data is truncated"},
      {"second member cut", good + good.substr(0, 100), "compressed data is truncated"},
      {"wrong checksum", bad_crc, "compressed data is corrupt (incorrect data check)"},
      {"wrong length", bad_length, "compressed data is corrupt (incorrect length check)"},
      {"unknown method", bad_method, "compressed data is corrupt (unknown compression method)"},
      {"reserved block type", bad_block, "compressed data is corrupt (invalid block type)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path;
    const Read r = read_bytes(c.bytes, "damaged.pdb.gz", &path);
    EXPECT_FALSE(r.entry);
    EXPECT_EQ(r.err, "? get_pdb(): " + path + ": " + c.reason + "\n");
  }
}

TEST(CompressedInput, BytesBehindTheLastMemberAreIgnoredWithAWarning) {
  std::string path;
  const Read r =
      read_bytes(gzip_member(data_text("1ubq.pdb")) + std::string(5, '\0'), "padded.pdb.gz", &path);
  ASSERT_TRUE(r.entry);
  EXPECT_EQ(r.err, "! get_pdb(): " + path + ": 5 bytes behind the compressed data ignored\n");
  EXPECT_EQ(as_written(r.entry), as_written(read_data("1ubq.pdb")));
}

// The inflated text is bounded, by default and by the read options, and
// the bound holds while inflating: a text one byte longer is refused by
// both decoders, whatever the members it comes in.
TEST(CompressedInput, TextsBeyondTheBoundAreRefusedWhileInflating) {
  const std::string text = data_text("1ubq.pdb");
  const std::size_t half = text.size() / 2;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"one member", gzip_member(text)},
      {"two members", gzip_member(text.substr(0, half)) + gzip_member(text.substr(half))},
  };
  for (const Case& c : cases) {
    for (const std::size_t bound : {text.size(), text.size() - 1, half, std::size_t{1}}) {
      SCOPED_TRACE(std::string(c.what) + ", bound " + std::to_string(bound));
      const bool fits = bound >= text.size();
      for (const bool streaming : {false, true}) {
        protkit::structfile::Inflated out;
        std::string reason;
        std::size_t trailing = 0;
        const bool read =
            streaming
                ? protkit::structfile::inflate_gzip_streaming(c.bytes, out, reason, trailing, bound)
                : protkit::structfile::inflate_gzip(c.bytes, out, reason, trailing, bound);
        EXPECT_EQ(read, fits) << reason;
        if (fits) {
          EXPECT_EQ(out.view(), text);
        } else {
          EXPECT_EQ(reason, "inflates beyond " + std::to_string(bound) + " bytes");
        }
      }
      const std::string path = scratch_path("bounded.pdb.gz");
      write_file(path, c.bytes);
      structure_options options = structure_defaults;
      options.max_inflated = bound;
      testing::internal::CaptureStderr();
      const Entry e(get_structure(path.c_str(), &options));
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(static_cast<bool>(e), fits);
      EXPECT_EQ(err, fits ? "" : "? get_pdb(): " + path + ": inflates beyond " +
                                     std::to_string(bound) + " bytes\n");
    }
  }
  // By default: 64 times the compressed size, never less than 1 GiB.
  using protkit::structfile::inflate_limit;
  EXPECT_EQ(inflate_limit(1000, 0), std::size_t{1} << 30);
  EXPECT_EQ(inflate_limit(std::size_t{100} << 20, 0), std::size_t{6400} << 20);
  EXPECT_EQ(inflate_limit(1000, 5), 5u);
}

// The reader's lines go to the stream of the read options, not stderr.
TEST(CompressedInput, MessagesGoWhereTheOptionsSay) {
  const std::string good = gzip_member(data_text("1ubq.pdb"));
  const struct {
    std::string bytes, message;
  } cases[] = {
      {good.substr(0, 20), ": compressed data is truncated\n"},
      {good + std::string(3, '\0'), ": 3 bytes behind the compressed data ignored\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string path = scratch_path("messages.pdb.gz");
    write_file(path, c.bytes);
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    structure_options options = structure_defaults;
    options.messages = sink;
    testing::internal::CaptureStderr();
    const Entry e(get_structure(path.c_str(), &options));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::rewind(sink);
    std::string text(256, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), sink));
    std::fclose(sink);
    EXPECT_NE(text.find(path + c.message), std::string::npos) << text;
  }
}

TEST(CompressedOutput, NamesEndingInGzAreWrittenCompressed) {
  const Entry ubq = read_data("1ubq.pdb");
  ASSERT_TRUE(ubq);
  const std::string plain_text = written(*ubq);
  const std::string path = scratch_path("out.pdb.gz");
  ASSERT_EQ(put_pdb_checked(path.c_str(), ubq.get(), nullptr, 0), 0);
  const std::string bytes = read_file(path);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8b);
  EXPECT_LT(bytes.size(), plain_text.size() / 2);
  EXPECT_EQ(gunzip(bytes), plain_text);
  const Entry back(get_pdb(path.c_str(), 0, 0));
  EXPECT_EQ(as_written(back), plain_text);
  std::remove(path.c_str());

  // put_pdb writes the same; other names stay plain, ".gz" only at the end.
  const std::string again = scratch_path("again.gz");
  put_pdb(again.c_str(), ubq.get(), nullptr, 0);
  EXPECT_EQ(gunzip(read_file(again)), plain_text);
  std::remove(again.c_str());
  const std::string inner = scratch_path("out.gz.pdb");
  put_pdb(inner.c_str(), ubq.get(), nullptr, 0);
  EXPECT_EQ(read_file(inner), plain_text);
  std::remove(inner.c_str());
}

TEST(CompressedOutput, FailuresAreReportedAsForPlainFiles) {
  const Entry ubq = read_data("1ubq.pdb");
  ASSERT_TRUE(ubq);
  const std::string missing = testing::TempDir() + "no_such_directory_here/out.pdb.gz";
  testing::internal::CaptureStderr();
  EXPECT_EQ(put_pdb_checked(missing.c_str(), ubq.get(), nullptr, 0), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "? put_pdb: Cannot open " + missing + "\n");
  // A full disk shows when the compressed stream is flushed or closed.
  if (std::FILE* full = std::fopen("/dev/full", "w")) {
    std::fclose(full);
    testing::internal::CaptureStderr();
    EXPECT_EQ(put_pdb_checked("/dev/full", ubq.get(), nullptr, 0), -2);
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace
}  // namespace structfile_test
