#pragma once
// Throw-away databases for the benchmarks: migrated, with the demo data, and the generated
// proposals a benchmark asks for. A SQLite file in a temporary folder, or a fresh database
// on the PostgreSQL server COT_TEST_PG names; either goes away with the object.
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace cot::server {
class Database;
}

namespace cot::bench {

class BenchDatabase {
public:
    enum class Engine { Sqlite, Postgres };

    // COT_TEST_PG names a PostgreSQL server (postgresql://user[:password]@host:port/admin-db).
    static bool postgresAvailable();

    // Migrates a new database and, with `demo`, writes the demo data.
    explicit BenchDatabase(bool demo = true, Engine engine = Engine::Sqlite);
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    Engine engine() const { return engine_; }
    QString url() const { return url_; }  // as the server takes it
    QString path() const { return path_; }  // the SQLite file; empty on PostgreSQL
    // A new connection of the calling thread (the server's own kind, with its settings).
    std::unique_ptr<server::Database> open() const;

    // The demo branch, the first client and operator (the generated rows use them).
    QString branch() const { return branch_; }
    QString client() const { return client_; }
    QString oper() const { return oper_; }

    // Adds `count` proposals of the demo branch, numbered 9xxxxxxxx, in one transaction.
    void addGeneratedProposals(int count);

private:
    Engine engine_;
    QTemporaryDir dir_;
    QString path_, url_, adminUrl_, name_, branch_, client_, oper_;
};

}  // namespace cot::bench
