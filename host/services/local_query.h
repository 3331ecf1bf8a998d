#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "data/client_table.h"

namespace cot {

// The host's own connection to the business database, used only for reading
// (lookups, operator group, mail account...). Opened by the shell or a test fixture.
class HostDatabase {
public:
    // url: "sqlite:PATH" or "postgresql://user:pass@host:port/db". The connection is
    // made read-only at the engine (SQLite query_only, PostgreSQL read-only
    // transactions); SQLite also gets NVLSTR. Failure → UserError naming the database
    // (never the password).
    static void open(const QString& url);
    static void close();
    static bool isOpen();
    static bool isSqlite();
    // The open connection; UserError "Banco de dados do sistema não está conectado." when closed.
    static QSqlDatabase database();
};

// One named parameter of a query.
class QueryParam {
public:
    explicit QueryParam(const QString& name) : name_(name) {}
    const QString& name() const { return name_; }
    void setValue(const QVariant& value) { value_ = value; }
    void setAsString(const QString& value) { value_ = value; }
    void clear() { value_ = QVariant(); }
    const QVariant& value() const { return value_; }

private:
    QString name_;
    QVariant value_;
};

// Read-only query over the host database with named parameters ":P_NAME", whose rows
// land in a client table the screen's controls can show.
//
//   TADOIBQuery q;
//   q.addSql("SELECT CDOPERADOR, NMOPERADOR FROM OPERADOR");
//   q.addSql(" WHERE CDOPERADOR = :P_CDOPERADOR");
//   q.paramByName("P_CDOPERADOR").setValue(code);
//   q.open();
//   if (!q.isEmpty()) name = q.fieldByName("NMOPERADOR").asString();
//
// Only one SELECT (or WITH ... SELECT) statement runs; anything else is refused with
// a UserError before reaching the database. Values are always bound, never pasted
// into the SQL. Column names are upper-cased (PostgreSQL reports them in lower case).
// Fields declared with addField before opening keep their type, size and label, and
// every later result must contain them (UserError otherwise); other columns get a
// type from the database (SQLite: the declared column type).
class TADOIBQuery {
public:
    explicit TADOIBQuery(const QString& name = {});
    ~TADOIBQuery();
    TADOIBQuery(const TADOIBQuery&) = delete;
    TADOIBQuery& operator=(const TADOIBQuery&) = delete;

    // ----- SQL text (changing it closes the query; parameter values of names still
    // present are kept)
    void setSql(const QString& text);
    void addSql(const QString& line);
    void clearSql();
    QString sql() const;
    QStringList paramNames() const;  // in order of first appearance
    // UserError "Parâmetro 'X' não encontrado." when the SQL has no such parameter.
    QueryParam& paramByName(const QString& name);
    void setParam(const QString& name, const QVariant& value) { paramByName(name).setValue(value); }

    // ----- result shape (optional, before opening)
    Field& addField(const QString& name, FieldType type, int size = 0);

    // ----- running
    void open();  // runs the SQL; errors → UserError (engine detail kept out of the text)
    void close();
    bool active() const;

    ClientTable& table() { return *table_; }
    const ClientTable& table() const { return *table_; }
    bool isEmpty() const { return table_->isEmpty(); }
    int recordCount() const { return table_->recordCount(); }
    Field& fieldByName(const QString& name) const { return table_->fieldByName(name); }
    void first() { table_->first(); }
    void next() { table_->next(); }
    bool eof() const { return table_->eof(); }

private:
    void reparse();
    QStringList lines_;
    std::vector<std::unique_ptr<QueryParam>> params_;
    std::unique_ptr<ClientTable> table_;
};

}  // namespace cot
