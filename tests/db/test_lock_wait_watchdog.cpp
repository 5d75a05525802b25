// The lock-wait limit at its edge: a statement whose answer is still on its
// way when the limit passes.  The watchdog then sends its cancel while the
// call is still open, the server has nothing left to cancel, and the cancel
// must not stay behind to fail the connection's next statement or commit.
//
// The connection goes through a relay that holds the server's answers back,
// as a slow network does: the server finishes the statement at once, its
// answer arrives after the limit.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "db/database.h"
#include "qstring_printer.h"
#include "scratch_database.h"

namespace {

using namespace std::chrono_literals;

// One TCP connection relayed to the database server; what the server sends
// is held back for `answerDelay` while one is set.
class DelayingRelay {
 public:
  explicit DelayingRelay(const DbSettings& server) : server_(server) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("no relay port");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { relay(); });
  }
  ~DelayingRelay() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
  }

  // The settings of a connection through the relay.
  DbSettings settings() const {
    DbSettings through = server_;
    through.Server = "127.0.0.1";
    through.Port = QString::number(port_);
    return through;
  }
  void holdAnswersFor(std::chrono::milliseconds delay) { answerDelay_ = delay.count(); }

 private:
  static sockaddr_in loopback(int port) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  int connectToServer() const {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(server_.Port.toInt());
    if (::inet_pton(AF_INET, server_.Server.toLatin1().constData(), &address.sin_addr) != 1 ||
        ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(server);
      return -1;
    }
    return server;
  }

  static bool pass(int from, int to) {
    char buffer[65536];
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got <= 0) return false;
    for (ssize_t sent = 0; sent < got;) {
      const ssize_t put = ::write(to, buffer + sent, got - sent);
      if (put <= 0) return false;
      sent += put;
    }
    return true;
  }

  void relay() {
    pollfd waiting = {listener_, POLLIN, 0};
    while (!stopping_ && ::poll(&waiting, 1, 50) == 0) {
    }
    if (stopping_) return;
    const int client = ::accept(listener_, nullptr, nullptr);
    const int server = connectToServer();
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    bool open = client >= 0 && server >= 0;
    while (open && !stopping_) {
      if (::poll(ends, 2, 50) <= 0) continue;
      if (ends[0].revents) open = pass(client, server);
      if (open && ends[1].revents) {
        std::this_thread::sleep_for(std::chrono::milliseconds(answerDelay_.load()));
        open = pass(server, client);
      }
    }
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
  }

  DbSettings server_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<long> answerDelay_{0};
  std::thread thread_;
};

QString firstValue(Db& db, const QString& sql) {
  QSqlQuery query = db.query(sql);
  const QString value = query.next() ? query.value(0).toString() : QString();
  CheckQuery(query);
  return value;
}

}  // namespace

TEST(LockWaitLimit, AStatementAnsweredAfterTheLimitLeavesNoCancelBehind) {
  ScratchDatabase scratch;
  scratch.runSql(
      "INSERT INTO zandaka (claim_date,patient_id,kurikoshi) VALUES ('2007/12/01',1,100);\n"
      "COMMIT;\n");
  DelayingRelay relay(scratch.settings());
  Db db(relay.settings());
  db.setLockWaitLimit(100ms);

  const struct {
    const char* what;
    std::function<void()> step;
  } steps[] = {
      {"an update", [&] { db.exec("UPDATE zandaka SET kurikoshi=kurikoshi+1"); }},
      {"a read", [&] { firstValue(db, "SELECT kurikoshi FROM zandaka"); }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    Transaction transaction(db);
    relay.holdAnswersFor(400ms);
    EXPECT_NO_THROW(step()) << "the server finished it before the limit";
    relay.holdAnswersFor(0ms);
    // The cancel found nothing to cancel: the commit and the next statements
    // run as usual.
    EXPECT_NO_THROW(transaction.commit());
    EXPECT_NO_THROW(firstValue(db, "SELECT COUNT(*) FROM zandaka"));
  }
  EXPECT_EQ(firstValue(*scratch.open(), "SELECT kurikoshi FROM zandaka"), "101");
}
