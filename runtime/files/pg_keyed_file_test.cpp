// What only the server store has: a server of its own that stops in the middle of a save and
// starts again, logins and URIs it refuses, and a table changed behind the program's back.
#include "runtime/files/pg_keyed_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "runtime/core/error_codes.h"
#include "runtime/core/last_error.h"
#include "runtime/files/keyed_file_test_support.h"
#include "runtime/files/store_choice.h"
#include "runtime/files/temp_folder.h"
#include "runtime/files/test_store.h"
#include "runtime/files/transaction.h"
#include "testing/test_server.h"

namespace rt {
namespace {

using testing::AddOdds;
using testing::OddsRow;

// The output of a shell command, "" when it fails.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    if (pclose(p) != 0) return "";
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A server of the test's own, which it may stop and start again; gone with the test.
class PrivateServer {
 public:
  // The server's owner (postgres, when the tests run as root) must reach its folder.
  PrivateServer() : dir_(folder_.File("server")) { chmod(folder_.path().c_str(), 0755); }
  ~PrivateServer() {
    StoreChoice::Set("");
    Output(Script() + " stop " + dir_ + " --remove");
  }
  // The server's URI; "" when it would not start. A restart keeps the port of the first start.
  std::string Start() {
    return Output("TOVIK_PG_THROWAWAY=1 " + Script() + " start " + dir_ + " " + Port() +
                  " 2>&1 | tail -1");
  }
  void Stop() { Output(Script() + " stop " + dir_); }
  std::string Port() const {
    std::ifstream in(dir_ + "/port");
    std::string port;
    in >> port;
    return port;
  }

 private:
  static std::string Script() {
    return std::string("bash ") + testing_support::ServerScript();
  }
  TempFolder folder_;
  std::string dir_;
};

TEST(ServerStoreTest, AServerStoppedInTheMiddleOfASaveGivesAnErrorAndTheDataStayAsBefore) {
  PrivateServer server;
  std::string uri = server.Start();
  ASSERT_EQ(uri.rfind("postgresql://", 0), 0u) << uri;
  StoreChoice::Set(uri);
  auto decl = testing::OddsDecl("kf");
  OddsRow buf{};
  {
    KeyedFile f(*decl, &buf);
    ASSERT_EQ(f.Create(), 0) << GetLastError().file_text;
    ASSERT_EQ(f.Open(), 0) << GetLastError().file_text;
    ASSERT_EQ(AddOdds(f, buf, {1, 2}), 0);

    // A save of two rows in one transaction; the server goes away before it is committed.
    ASSERT_EQ(Transaction::Start({&f}), 0);
    ASSERT_EQ(AddOdds(f, buf, {3, 4}), 0);
    server.Stop();
    EXPECT_EQ(Transaction::Commit(), kDriverError);
    EXPECT_FALSE(GetLastError().file_text.empty());
    EXPECT_FALSE(Transaction::Active());
    // Every later operation says the same, none pretends.
    buf.nn = 5;
    EXPECT_EQ(f.Add(), kDriverError);
    EXPECT_EQ(f.Records(), -1);
    EXPECT_EQ(f.Set(&decl->Key(0)), 0);
    EXPECT_EQ(f.Next(), kDriverError);
    EXPECT_FALSE(f.Eof());
    EXPECT_EQ(GetLastError().code, kDriverError);
    f.Close();
    // A new open while the server is down: its own words, nothing half-open.
    EXPECT_EQ(f.Open(), kDriverError);
    EXPECT_FALSE(f.IsOpen());
  }

  ASSERT_EQ(server.Start(), uri);
  KeyedFile again(*decl, &buf);
  ASSERT_EQ(again.Open(), 0) << GetLastError().file_text;
  std::vector<int> rows;
  again.Set(&decl->Key(0));
  while (again.Next() == 0) rows.push_back(buf.nn);
  EXPECT_EQ(rows, (std::vector<int>{1, 2}));
  again.Close();

  // A refused login and a database that is not there: the open error with the server's text.
  StoreChoice::Set("postgresql://tovik:wrong@127.0.0.1:" + server.Port() + "/tovik");
  KeyedFile refused(*decl, &buf);
  EXPECT_EQ(refused.Open(), kAccessDenied);
  EXPECT_NE(GetLastError().file_text.find("password authentication failed"), std::string::npos)
      << GetLastError().file_text;
  StoreChoice::Set(uri + "&dbname=nosuchbase");
  KeyedFile missing(*decl, &buf);
  EXPECT_EQ(missing.Open(), kDriverError);
  EXPECT_NE(GetLastError().file_text.find("nosuchbase"), std::string::npos)
      << GetLastError().file_text;
  EXPECT_FALSE(missing.IsOpen());
}

TEST(ServerStoreTest, ATableChangedBehindTheProgramsBackIsRefusedByNameOrReadAsAnError) {
  testing::TestStore store(true);
  ASSERT_EQ(store.Error(), "");
  auto decl = testing::OddsDecl("kf");
  OddsRow buf{};
  KeyedFile f(*decl, &buf);
  ASSERT_EQ(f.Create(), 0) << GetLastError().file_text;
  ASSERT_EQ(f.Open(), 0);
  ASSERT_EQ(AddOdds(f, buf, {1, 2}), 0);
  f.Close();

  // The declaration row is put back as the file stored it.
  std::string stored = "UPDATE tovik_files SET declaration = '";
  for (char ch : decl->Signature()) stored += ch == '\'' ? std::string("''") : std::string(1, ch);
  stored += "'";
  struct Case {
    std::string change;
    std::string undo;
    const char* text;
  } cases[] = {
      {"ALTER TABLE kf ALTER COLUMN \"KF\" TYPE text COLLATE \"C\"",
       "ALTER TABLE kf ALTER COLUMN \"KF\" TYPE double precision USING \"KF\"::double precision",
       "column KF of table kf holds text values, not double precision"},
      {"ALTER TABLE kf ADD COLUMN extra int", "ALTER TABLE kf DROP COLUMN extra",
       "table kf has a column extra that is not declared"},
      {"UPDATE tovik_files SET declaration = 'other'", stored,
       "the file was created from another record declaration"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(store.Raw(c.change), "") << c.change;
    EXPECT_EQ(f.Open(), kInvalidRecordDeclaration) << c.change;
    EXPECT_EQ(GetLastError().file_text, c.text) << c.change;
    EXPECT_FALSE(f.IsOpen());
    ASSERT_EQ(store.Raw(c.undo), "") << c.undo;
  }
  ASSERT_EQ(store.Raw("DROP INDEX \"kf:KF:nn_key\"; CREATE INDEX \"kf:KF:nn_key\" ON kf(\"NN\")"),
            "");
  EXPECT_EQ(f.Open(), kKeysMustBeRebuilt);
  ASSERT_EQ(f.BuildKeys(), 0) << GetLastError().file_text;

  // A value no BYTE holds, written by another tool: a read error naming it; the read ends.
  ASSERT_EQ(store.Raw("UPDATE kf SET \"NN\" = 300 WHERE \"NN\" = 2"), "");
  ASSERT_EQ(f.Open(), 0);
  f.Set(&decl->Key(0));
  EXPECT_EQ(f.Next(), 0);
  EXPECT_EQ(f.Next(), kDriverError);
  EXPECT_NE(GetLastError().file_text.find("KF:NN holds 300, which a BYTE field cannot hold"),
            std::string::npos)
      << GetLastError().file_text;
  EXPECT_EQ(f.Next(), kNoRecordAvailable);

  // Another table of that name, never made by this program, is never taken for a file.
  auto other = testing::OddsDecl("other");
  KeyedFile foreign(*other, &buf);
  ASSERT_EQ(store.Raw("CREATE TABLE other(x int)"), "");
  EXPECT_EQ(foreign.Open(), kInvalidRecordDeclaration);
  EXPECT_EQ(foreign.Create(), kInvalidRecordDeclaration);
  EXPECT_EQ(GetLastError().file_text,
            "the database holds a table other that is not a keyed file of this program");

  // Names the server cannot give a file of its own: refused before anything is made.
  struct Name {
    std::string name;
    int code;
  } names[] = {{"tovik_files", kInvalidRecordDeclaration},
               {std::string(64, 'n'), kDriverError},
               {"folder/", kFileNotFound}};
  for (const Name& n : names) {
    auto d = testing::OddsDecl(n.name);
    KeyedFile named(*d, &buf);
    EXPECT_EQ(named.Create(), n.code) << n.name;
    EXPECT_EQ(named.Open(), n.code) << n.name;
    EXPECT_FALSE(named.IsOpen());
  }
  EXPECT_EQ(store.Raw("DO $$ BEGIN IF (SELECT count(*) FROM pg_tables WHERE tablename LIKE "
                      "'nnnn%') > 0 THEN RAISE EXCEPTION 'made'; END IF; END $$"),
            "");
}

}  // namespace
}  // namespace rt
