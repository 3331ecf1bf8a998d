// The host's read-only queries: parameters bound as values, only reading allowed, column
// types, and a database that is not there.
#include <QSqlDatabase>
#include <QSqlQuery>

#include "services/local_query.h"
#include "support/scratch_postgres.h"
#include "unit_cases.h"

using namespace cot::testing;

namespace {

// A database file written through its own connection, then opened by the host read-only.
class LocalQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("host.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "writer");
            db.setDatabaseName(path_);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const char* sql : {
                     "CREATE TABLE OPERADOR (CDOPERADOR VARCHAR(12) PRIMARY KEY, NMOPERADOR VARCHAR(40),"
                     " DSEMAIL VARCHAR(60), DTCADASTRO TIMESTAMP, VRLIMITE DOUBLE PRECISION, NRNIVEL INTEGER)",
                     "INSERT INTO OPERADOR VALUES ('VENDEDOR', 'Vendedor Demonstração', 'v@x.com',"
                     " '2026-12-06 00:00:00', 1500.5, 2)",
                     "INSERT INTO OPERADOR VALUES ('GERENTE', 'Gerente Comercial', '', '2025-01-31 10:30:00', 0.29, 9)",
                     "INSERT INTO OPERADOR VALUES ('ASSIST', 'O''Brien: assistente', NULL, NULL, NULL, NULL)"})
                ASSERT_TRUE(q.exec(sql)) << sql;
            db.close();
        }
        QSqlDatabase::removeDatabase("writer");
        HostDatabase::open("sqlite:" + path_);
    }
    void TearDown() override { HostDatabase::close(); }

    QTemporaryDir dir_;
    QString path_;
};

// The named columns' texts, row after row.
QStringList column(TADOIBQuery& q, const QStringList& names) {
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        for (const QString& name : names) out << q.fieldByName(name).asString();
    return out;
}

}  // namespace

TEST_F(LocalQueryTest, NamedParametersAreBoundAsValues) {
    TADOIBQuery q("qryPesqOperSoli");
    q.addSql("SELECT CDOPERADOR, NMOPERADOR");
    q.addSql("  FROM OPERADOR");
    q.addSql(" WHERE ((CDOPERADOR = :P_CDOPERADOR) OR ('T' = :P_TCDOPERADOR))");
    q.addSql(" ORDER BY CDOPERADOR");
    EXPECT_EQ(q.paramNames(), (QStringList{"P_CDOPERADOR", "P_TCDOPERADOR"}));
    q.paramByName("P_CDOPERADOR").setValue("VENDEDOR");
    q.paramByName("p_tcdoperador").setValue("");
    q.open();
    EXPECT_EQ(column(q, {"NMOPERADOR"}), QStringList{"Vendedor Demonstração"});
    q.setParam("P_CDOPERADOR", "x' OR '1'='1");  // an injection attempt stays a value
    q.open();
    EXPECT_TRUE(q.isEmpty());
    // the "all" switch, with the other parameter left unset (null)
    q.paramByName("P_CDOPERADOR").clear();
    q.setParam("P_TCDOPERADOR", "T");
    q.open();
    EXPECT_EQ(column(q, {"CDOPERADOR"}), (QStringList{"ASSIST", "GERENTE", "VENDEDOR"}));
    EXPECT_THROW(q.paramByName("P_OUTRO"), UserError);

    // Literals, comments and casts hold no parameters.
    q.setSql("SELECT NMOPERADOR, ':P_FALSO' AS TXT -- :P_COMENTARIO\n"
             "  FROM OPERADOR /* :P_BLOCO */ WHERE NMOPERADOR LIKE :P_NOME AND CDOPERADOR <> :P_NOME");
    EXPECT_EQ(q.paramNames(), QStringList{"P_NOME"});
    q.setParam("P_NOME", "O'Brien%");
    q.open();
    EXPECT_EQ(column(q, {"NMOPERADOR", "TXT"}), (QStringList{"O'Brien: assistente", ":P_FALSO"}));
    // parameter values survive a change of the SQL when the name stays
    q.setSql("SELECT CDOPERADOR FROM OPERADOR WHERE NMOPERADOR LIKE :P_NOME");
    EXPECT_EQ(q.paramByName("P_NOME").value().toString(), "O'Brien%");

    // Only reading is allowed.
    for (const char* sql : {"DELETE FROM OPERADOR", "delete from operador", "UPDATE OPERADOR SET NMOPERADOR = ''",
                            "SELECT 1; DELETE FROM OPERADOR", "SELECT 1;DROP TABLE OPERADOR",
                            "WITH X AS (DELETE FROM OPERADOR RETURNING *) SELECT * FROM X",
                            "INSERT INTO OPERADOR (CDOPERADOR) VALUES ('X')", "PRAGMA query_only = OFF",
                            "ATTACH DATABASE 'x.db' AS x", "", "  -- nada"}) {
        q.setSql(QString::fromUtf8(sql));
        EXPECT_THROW(q.open(), UserError) << sql;
    }
    // a trailing semicolon and words inside literals are fine
    q.setSql("SELECT COUNT(*) AS N FROM OPERADOR WHERE NMOPERADOR <> 'DELETE; DROP';  ");
    // and the engine refuses writes even through the raw connection
    EXPECT_FALSE(QSqlQuery(HostDatabase::database()).exec("DELETE FROM OPERADOR"));
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 3);
}

TEST_F(LocalQueryTest, ColumnTypesFromTheSchemaOrTheDeclaredShapeAndAMissingDatabase) {
    TADOIBQuery q;
    q.setSql("SELECT CDOPERADOR, DTCADASTRO, VRLIMITE, NRNIVEL, NVLSTR(DSEMAIL, 'sem e-mail') AS EMAIL,"
             " NVLSTR(NULL, NULL) AS NADA FROM OPERADOR WHERE DTCADASTRO = :P_DATA OR CDOPERADOR <> 'VENDEDOR'"
             " ORDER BY CDOPERADOR");
    q.setParam("P_DATA", QDateTime(QDate(2026, 12, 6), QTime(0, 0)));
    Field& limit = q.addField("VRLIMITE", FieldType::Float);
    limit.displayLabel = "Limite";
    q.open();
    EXPECT_EQ((QList<FieldType>{q.fieldByName("CDOPERADOR").dataType(), q.fieldByName("DTCADASTRO").dataType(),
                                q.fieldByName("NRNIVEL").dataType()}),
              (QList<FieldType>{FieldType::String, FieldType::DateTime, FieldType::Integer}));
    EXPECT_EQ(QStringList({QString::number(q.fieldByName("CDOPERADOR").size()), q.fieldByName("VRLIMITE").label()}),
              QStringList({"12", "Limite"}));
    // nulls stay null, NVLSTR gives the fallback for null and '' alike; VENDEDOR found by its date
    EXPECT_EQ(column(q, {"CDOPERADOR", "DTCADASTRO", "VRLIMITE", "NRNIVEL", "EMAIL"}),
              (QStringList{"ASSIST", "", "", "", "sem e-mail", "GERENTE", "31/01/2025 10:30:00", "0.29", "9", "sem e-mail",
                           "VENDEDOR", "06/12/2026", "1500.5", "2", "v@x.com"}));
    EXPECT_TRUE(q.fieldByName("NADA").isNull() && q.fieldByName("VRLIMITE").asFloat() == 1500.5);

    // declared fields belong to the query: SQL without them is refused, not half-loaded
    q.setSql("SELECT CDOPERADOR FROM OPERADOR");
    EXPECT_THROW(q.open(), UserError);

    // A closed or missing database is a clear error.
    HostDatabase::close();
    TADOIBQuery one;
    one.setSql("SELECT 1 AS N");
    EXPECT_THROW(one.open(), UserError);
    EXPECT_TRUE(userErrorOf([&] { HostDatabase::open("sqlite:" + dir_.filePath("nao-existe.db")); }).contains("nao-existe.db"));
    EXPECT_FALSE(HostDatabase::isOpen());
    const QString unreachable = userErrorOf([] { HostDatabase::open("postgresql://u:segredo@127.0.0.1:1/db"); });
    EXPECT_TRUE(!unreachable.isEmpty() && !unreachable.contains("segredo")) << unreachable.toStdString();
    EXPECT_THROW(HostDatabase::open("mysql://x"), UserError);
    HostDatabase::open("sqlite:" + path_);
    one.open();
    EXPECT_EQ(one.fieldByName("N").asInteger(), 1);
}

// Same contract on PostgreSQL when a test server is given (COT_TEST_PG=postgresql://...).
TEST(LocalQueryPostgres, ParametersDatesAndReadOnly) {
    if (!ScratchPostgres::available()) GTEST_SKIP() << "COT_TEST_PG not set";
    ScratchPostgres pg;
    pg.exec({"CREATE TABLE OPERADOR (CDOPERADOR VARCHAR(12), NMOPERADOR VARCHAR(40), DTCADASTRO TIMESTAMP,"
             " VRLIMITE DOUBLE PRECISION)",
             "INSERT INTO OPERADOR VALUES ('VENDEDOR', 'Vendedor', '2026-12-06 00:00:00', 0.29),"
             " ('GERENTE', '', NULL, NULL)",
             "CREATE FUNCTION NVLSTR(A TEXT, B TEXT) RETURNS TEXT AS $$ SELECT CASE WHEN A IS NULL OR A = ''"
             " THEN B ELSE A END $$ LANGUAGE SQL IMMUTABLE"});
    HostDatabase::open(pg.url());
    TADOIBQuery q;
    q.setSql("SELECT CDOPERADOR, NVLSTR(NMOPERADOR, 'sem nome') AS NOME, DTCADASTRO, VRLIMITE FROM OPERADOR"
             " WHERE DTCADASTRO = :P_DATA OR CDOPERADOR = :P_CD OR ('T' = :P_TODOS) ORDER BY CDOPERADOR");
    q.setParam("P_DATA", QDateTime(QDate(2026, 12, 6), QTime(0, 0)));
    q.setParam("P_CD", "GERENTE");
    q.open();
    // lower-case names from the server, upper-cased
    EXPECT_EQ(column(q, {"NOME"}), (QStringList{"sem nome", "Vendedor"}));
    EXPECT_EQ(q.fieldByName("DTCADASTRO").asDateTime(), QDateTime(QDate(2026, 12, 6), QTime(0, 0)));
    EXPECT_EQ(q.fieldByName("VRLIMITE").asFloat(), 0.29);
    EXPECT_FALSE(QSqlQuery(HostDatabase::database()).exec("DELETE FROM OPERADOR"));
    HostDatabase::close();
}
