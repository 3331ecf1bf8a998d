#pragma once
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "data/packet.h"
#include "server/storage/sql_row.h"

namespace cot::server {

enum class Dialect { Sqlite, Postgres };

// One connection to the proposal database (one per server thread).
// SQL uses named parameters ":NAME"; values are bound, never pasted into the text.
// Engine errors are thrown as DatabaseError, whose text is logged on the server
// and never sent to a client.
class Database {
public:
    // url: "sqlite:PATH" or "postgresql://user:pass@host:port/db".
    static std::unique_ptr<Database> open(const QString& url);
    virtual ~Database();

    virtual Dialect dialect() const = 0;
    virtual QString url() const = 0;

    // Runs a SELECT; the packet's fields take the names of the result columns.
    // `shape` fixes the types and sizes of named columns (others are inferred).
    virtual Packet query(const QString& sql, const QVariantMap& params = {},
                         const QList<FieldDef>& shape = {}) = 0;
    // Runs a SELECT and hands each row to `onRow` as it is read, without building a packet.
    virtual void forEachRow(const QString& sql, const QVariantMap& params,
                            const std::function<void(const SqlRow&)>& onRow) = 0;
    // First column of the first row (null when no row).
    virtual QVariant scalar(const QString& sql, const QVariantMap& params = {}) = 0;
    // Runs a statement; returns the number of rows affected.
    virtual int exec(const QString& sql, const QVariantMap& params = {}) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // This connection's turn among the process's writers of the same database; it ends
    // when destroyed. nullptr where the engine keeps no line (or the wait for it ran out:
    // the engine's own lock then decides). Transaction holds one from start to end.
    class WriterTurn {
    public:
        virtual ~WriterTurn() = default;
    };
    virtual std::unique_ptr<WriterTurn> takeWriterTurn() { return nullptr; }

    // Who changes the database through this connection now, for the proposal history:
    // the dispatcher names the operator and the method it runs, and clears them after.
    struct Author {
        QString operatorCode;  // empty: no session (seeding, administration)
        QString method;
    };
    void setAuthor(const Author& author) { author_ = author; }
    void clearAuthor() { author_ = {}; }
    const Author& author() const { return author_; }

private:
    Author author_;
};

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// RAII transaction: rolls back unless committed. It holds the writers' turn from before
// BEGIN until its COMMIT succeeds or it ends, however it ends (a nested one on the same
// connection passes at once: the turn is already this thread's).
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db), turn_(db.takeWriterTurn()) { db_.begin(); }
    ~Transaction() {
        if (!done_) {
            try { db_.rollback(); } catch (...) {}
        }
    }
    void commit() {
        db_.commit();
        done_ = true;
        turn_.reset();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& db_;
    std::unique_ptr<Database::WriterTurn> turn_;
    bool done_ = false;
};

}  // namespace cot::server
