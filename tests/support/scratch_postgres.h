#pragma once
// The one way tests get a throw-away PostgreSQL database: a fresh, uniquely named database
// on the server COT_TEST_PG names (postgresql://user[:password]@host:port/admin-db),
// dropped when the owner goes, whatever is still connected to it.
//
//   if (!ScratchPostgres::available()) GTEST_SKIP() << "COT_TEST_PG not set";
//   ScratchPostgres pg;
//   pg.exec({"CREATE TABLE T (ID INTEGER)"});
//   open(pg.url());
#include <QString>
#include <QStringList>

namespace cot::testing {

class ScratchPostgres {
public:
    static bool available();  // COT_TEST_PG names a server

    ScratchPostgres();  // std::runtime_error when the server refuses
    ~ScratchPostgres();
    ScratchPostgres(const ScratchPostgres&) = delete;
    ScratchPostgres& operator=(const ScratchPostgres&) = delete;

    const QString& name() const { return name_; }
    const QString& url() const { return url_; }  // COT_TEST_PG with this database
    // Runs statements in this database, in order; std::runtime_error on the first failure.
    void exec(const QStringList& statements) const;

private:
    QString adminUrl_, name_, url_;
};

}  // namespace cot::testing
