#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "base/errors.h"
#include "services/local_query.h"
#include "support/qt_printers.h"
#include "support/scratch_postgres.h"

using namespace cot;
using cot::testing::ScratchPostgres;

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

QStringList column(TADOIBQuery& q, const QString& name) {
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.fieldByName(name).asString();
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
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("NMOPERADOR").asString(), "Vendedor Demonstração");

    // an injection attempt stays a value
    q.setParam("P_CDOPERADOR", "x' OR '1'='1");
    q.open();
    EXPECT_TRUE(q.isEmpty());

    // the "all" switch, with the other parameter left unset (null)
    q.paramByName("P_CDOPERADOR").clear();
    q.setParam("P_TCDOPERADOR", "T");
    q.open();
    EXPECT_EQ(column(q, "CDOPERADOR"), (QStringList{"ASSIST", "GERENTE", "VENDEDOR"}));

    EXPECT_THROW(q.paramByName("P_OUTRO"), UserError);
}

TEST_F(LocalQueryTest, ParameterScanningIgnoresLiteralsCommentsAndCasts) {
    TADOIBQuery q;
    q.setSql("SELECT NMOPERADOR, ':P_FALSO' AS TXT -- :P_COMENTARIO\n"
             "  FROM OPERADOR /* :P_BLOCO */ WHERE NMOPERADOR LIKE :P_NOME AND CDOPERADOR <> :P_NOME");
    EXPECT_EQ(q.paramNames(), QStringList{"P_NOME"});
    q.setParam("P_NOME", "O'Brien%");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("NMOPERADOR").asString(), "O'Brien: assistente");
    EXPECT_EQ(q.fieldByName("TXT").asString(), ":P_FALSO");

    // parameter values survive a change of the SQL when the name stays
    q.setSql("SELECT CDOPERADOR FROM OPERADOR WHERE NMOPERADOR LIKE :P_NOME");
    EXPECT_EQ(q.paramByName("P_NOME").value().toString(), "O'Brien%");
}

TEST_F(LocalQueryTest, OnlyReadingIsAllowed) {
    TADOIBQuery q;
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
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 3);
    // and the engine refuses writes even through the raw connection
    QSqlQuery raw(HostDatabase::database());
    EXPECT_FALSE(raw.exec("DELETE FROM OPERADOR"));
    q.setSql("SELECT COUNT(*) AS N FROM OPERADOR");
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 3);
}

TEST_F(LocalQueryTest, ColumnTypesFromTheSchemaOrTheDeclaredShape) {
    TADOIBQuery q;
    q.setSql("SELECT CDOPERADOR, DTCADASTRO, VRLIMITE, NRNIVEL, NVLSTR(DSEMAIL, 'sem e-mail') AS EMAIL"
             "  FROM OPERADOR WHERE DTCADASTRO = :P_DATA OR CDOPERADOR = :P_CD ORDER BY CDOPERADOR");
    q.setParam("P_DATA", QDateTime(QDate(2026, 12, 6), QTime(0, 0)));
    q.setParam("P_CD", "ASSIST");
    Field& limit = q.addField("VRLIMITE", FieldType::Float);
    limit.displayLabel = "Limite";
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("CDOPERADOR").dataType(), FieldType::String);
    EXPECT_EQ(q.fieldByName("CDOPERADOR").size(), 12);
    EXPECT_EQ(q.fieldByName("DTCADASTRO").dataType(), FieldType::DateTime);
    EXPECT_EQ(q.fieldByName("NRNIVEL").dataType(), FieldType::Integer);
    EXPECT_EQ(q.fieldByName("VRLIMITE").label(), "Limite");
    q.first();  // ASSIST: nulls stay null, NVLSTR gives the fallback
    EXPECT_TRUE(q.fieldByName("DTCADASTRO").isNull());
    EXPECT_TRUE(q.fieldByName("VRLIMITE").isNull());
    EXPECT_EQ(q.fieldByName("EMAIL").asString(), "sem e-mail");
    q.next();  // VENDEDOR, found by its date
    EXPECT_EQ(q.fieldByName("DTCADASTRO").asDateTime(), QDateTime(QDate(2026, 12, 6), QTime(0, 0)));
    EXPECT_EQ(q.fieldByName("VRLIMITE").asFloat(), 1500.5);
    EXPECT_EQ(q.fieldByName("NRNIVEL").asInteger(), 2);
    EXPECT_EQ(q.fieldByName("EMAIL").asString(), "v@x.com");

    // NVLSTR treats '' like null
    TADOIBQuery q2;
    q2.setSql("SELECT NVLSTR(DSEMAIL, 'vazio') AS EMAIL, NVLSTR(NULL, NULL) AS NADA FROM OPERADOR WHERE CDOPERADOR = 'GERENTE'");
    q2.open();
    EXPECT_EQ(q2.fieldByName("EMAIL").asString(), "vazio");
    EXPECT_TRUE(q2.fieldByName("NADA").isNull());

    // declared fields belong to the query: SQL without them is refused, not half-loaded
    q.setSql("SELECT CDOPERADOR FROM OPERADOR");
    EXPECT_THROW(q.open(), UserError);
}

TEST_F(LocalQueryTest, ClosedOrMissingDatabaseIsAClearError) {
    HostDatabase::close();
    TADOIBQuery q;
    q.setSql("SELECT 1 AS N");
    EXPECT_THROW(q.open(), UserError);
    try {
        HostDatabase::open("sqlite:" + dir_.filePath("nao-existe.db"));
        FAIL() << "missing database opened";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().contains("nao-existe.db"));
    }
    EXPECT_FALSE(HostDatabase::isOpen());
    try {
        HostDatabase::open("postgresql://u:segredo@127.0.0.1:1/db");
        FAIL() << "unreachable server opened";
    } catch (const UserError& e) {
        EXPECT_FALSE(e.text().contains("segredo"));
    }
    EXPECT_THROW(HostDatabase::open("mysql://x"), UserError);
    HostDatabase::open("sqlite:" + path_);
    q.open();
    EXPECT_EQ(q.fieldByName("N").asInteger(), 1);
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
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("NOME").asString(), "sem nome");  // lower-case names from the server, upper-cased
    q.next();
    EXPECT_EQ(q.fieldByName("DTCADASTRO").asDateTime(), QDateTime(QDate(2026, 12, 6), QTime(0, 0)));
    EXPECT_EQ(q.fieldByName("VRLIMITE").asFloat(), 0.29);
    QSqlQuery raw(HostDatabase::database());
    EXPECT_FALSE(raw.exec("DELETE FROM OPERADOR"));
    HostDatabase::close();
}
