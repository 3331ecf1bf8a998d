#!/usr/bin/env bash
# Creates (or brings up to date) the PostgreSQL account the desktop uses for its own
# read-only queries: it may read every table of the schema public except the secrets
# (password hashes, sessions, failed sign-ins, any column named like a secret) and may
# write or create nothing.
set -euo pipefail

usage() {
  cat <<'EOF'
Uso: scripts/pg_host_reader.sh URL_DO_BANCO PAPEL [SENHA]

Cria o papel PAPEL (LOGIN) se ainda não existir e lhe dá, no banco de URL_DO_BANCO:
  CONNECT no banco, USAGE no esquema public, SELECT em todas as tabelas e visões do
  esquema public, menos SESSAO e FALHAENTRADA, e em OPERADOR só nas colunas CDOPERADOR,
  NMOPERADOR, IDOPERATIVO e DSEMAILOPER (nunca DSHASHSENHA). Colunas com nome de segredo
  (SENHA, HASH, SECRET, TOKEN, PASSWORD, CHAVE...) ficam de fora em qualquer tabela ou
  visão; a única exceção é CDSENHEMAILF, a senha de e-mail da filial, cifrada com a chave
  dos desktops, que a usam para entrar no servidor de e-mail.
  Nenhuma escrita e nenhuma criação: o papel perde CREATE nos esquemas e no banco. Se o
  privilégio vier de PUBLIC (o padrão do esquema public antes do PostgreSQL 15), o script
  falha sem mudar nada e mostra o REVOKE que o administrador deve executar.
  SENHA, quando dada, passa a ser a senha do papel ("-" lê a senha da entrada padrão).

URL_DO_BANCO é a de um administrador do banco (dono das tabelas ou superusuário), por
exemplo postgresql://postgres@127.0.0.1:5432/cot.

Pode ser executado de novo quantas vezes for preciso: refaz as permissões do zero.
Execute-o de novo depois de cada atualização do servidor: tabelas novas só são lidas
pelo papel depois disso.

O desktop usa então --db postgresql://PAPEL:SENHA@host:porta/banco.
EOF
}

if [ $# -lt 2 ] || [ $# -gt 3 ] || [ "${1:-}" = "-h" ] || [ "${1:-}" = "--help" ]; then
  usage >&2
  exit 2
fi
url=$1
role=$2
password=${3-}
have_password=0
if [ $# -eq 3 ]; then
  have_password=1
  if [ "$password" = "-" ]; then IFS= read -r password || true; fi
  if [ -z "$password" ]; then
    echo "pg_host_reader: senha vazia." >&2
    exit 2
  fi
fi
# The name goes into SQL as an identifier: plain names only.
if ! [[ $role =~ ^[A-Za-z_][A-Za-z0-9_]{0,62}$ ]]; then
  echo "pg_host_reader: nome de papel inválido: '$role' (letras, dígitos e _)." >&2
  exit 2
fi
if ! command -v psql >/dev/null 2>&1; then
  echo "pg_host_reader: psql não encontrado (pacote postgresql-client)." >&2
  exit 2
fi

# The password travels on psql's standard input, never on a command line; quotes are
# doubled for a standard SQL string literal.
password_sql=""
if [ $have_password -eq 1 ]; then
  password_sql="ALTER ROLE \"$role\" PASSWORD '${password//\'/\'\'}';"
fi

# One transaction: a run that fails anywhere changes nothing.
psql -X -q -1 -v ON_ERROR_STOP=1 -v role="$role" -d "$url" <<SQL
SET client_min_messages = warning;
SET standard_conforming_strings = on;
SET cot.reader_role = :'role';
-- Column names that hold secrets, and the one the desktop must read: the branch's mail
-- password, enciphered with the desktops' own key, to log in to the mail server.
SET cot.secret_columns = 'senh|hash|secret|segred|token|passw|chave';
SET cot.readable_secrets = 'cdsenhemailf';

-- An account that is already more than a reader is never touched: taking privileges back
-- from the owner of the tables would stop the server, and a superuser reads everything.
DO \$guard\$
DECLARE
    reader text := current_setting('cot.reader_role');
    r      record;
BEGIN
    SELECT * INTO r FROM pg_roles WHERE rolname = reader;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    IF r.rolsuper OR r.rolbypassrls OR r.rolcreaterole OR r.rolcreatedb THEN
        RAISE EXCEPTION 'o papel % já existe com poderes de administração: escolha outro nome', reader;
    END IF;
    IF EXISTS (SELECT FROM pg_database WHERE datname = current_database() AND datdba = r.oid)
       OR EXISTS (SELECT FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
                   WHERE n.nspname = 'public' AND c.relowner = r.oid)
       OR EXISTS (SELECT FROM pg_namespace WHERE nspname = 'public' AND nspowner = r.oid) THEN
        RAISE EXCEPTION 'o papel % é dono do banco ou de suas tabelas (a conta do servidor?): escolha outro nome', reader;
    END IF;
END
\$guard\$;

SELECT format('CREATE ROLE %I LOGIN', :'role')
 WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = :'role') \gexec
ALTER ROLE :"role" LOGIN;
-- A second guard besides the grants: every transaction of the account is read-only.
ALTER ROLE :"role" SET default_transaction_read_only = on;
$password_sql

DO \$grants\$
DECLARE
    reader  text := current_setting('cot.reader_role');
    -- Never readable: password hashes live in OPERADOR, sessions and sign-in failures in these.
    secret  text[] := ARRAY['sessao', 'falhaentrada'];
    -- The columns of OPERADOR the desktop may read.
    visible text[] := ARRAY['cdoperador', 'nmoperador', 'idoperativo', 'dsemailoper'];
    hidden  text := current_setting('cot.secret_columns');
    needed  text[] := string_to_array(current_setting('cot.readable_secrets'), ',');
    t       record;
    cols    text;
BEGIN
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), reader);
    EXECUTE format('GRANT USAGE ON SCHEMA public TO %I', reader);
    -- From nothing, so a privilege given by hand or by an older run does not stay
    -- (taking a table's privilege back also takes back those on its columns).
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %I', reader);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM %I', reader);
    FOR t IN SELECT c.oid::regclass AS name, lower(c.relname) AS lname
               FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
              WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p', 'v', 'm', 'f')
    LOOP
        CONTINUE WHEN t.lname = ANY (secret);
        -- A table or view with a secret column is granted column by column, without it.
        SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum) INTO cols
          FROM pg_attribute
         WHERE attrelid = t.name AND attnum > 0 AND NOT attisdropped
           AND (lower(attname) !~ hidden OR lower(attname) = ANY (needed))
           AND (t.lname <> 'operador' OR lower(attname) = ANY (visible));
        IF cols IS NULL THEN
            CONTINUE;
        ELSIF t.lname <> 'operador' AND NOT EXISTS (
                  SELECT FROM pg_attribute
                   WHERE attrelid = t.name AND attnum > 0 AND NOT attisdropped
                     AND lower(attname) ~ hidden AND NOT lower(attname) = ANY (needed)) THEN
            EXECUTE format('GRANT SELECT ON %s TO %I', t.name, reader);
        ELSE
            EXECUTE format('GRANT SELECT (%s) ON %s TO %I', cols, t.name, reader);
        END IF;
    END LOOP;
END
\$grants\$;

-- Creating is writing too. Only what was given to the account itself can be taken back
-- here: what PUBLIC or another role holds is left to the check below.
DO \$create\$
DECLARE
    reader text := current_setting('cot.reader_role');
    s      record;
BEGIN
    FOR s IN SELECT nspname FROM pg_namespace
              WHERE nspname !~ '^pg_' AND nspname <> 'information_schema'
                AND has_schema_privilege(reader, oid, 'CREATE')
    LOOP
        EXECUTE format('REVOKE CREATE ON SCHEMA %I FROM %I', s.nspname, reader);
    END LOOP;
    EXECUTE format('REVOKE CREATE, TEMPORARY ON DATABASE %I FROM %I', current_database(), reader);
END
\$create\$;

-- What the account can do in the end, through every role it belongs to and PUBLIC.
DO \$check\$
DECLARE
    reader text := current_setting('cot.reader_role');
    hidden text := current_setting('cot.secret_columns');
    needed text[] := string_to_array(current_setting('cot.readable_secrets'), ',');
    bad    text;
    fix    text;
    s      record;
BEGIN
    IF (SELECT rolsuper OR rolbypassrls FROM pg_roles WHERE rolname = reader) THEN
        RAISE EXCEPTION 'o papel % é superusuário ou ignora segurança de linhas: não serve para leitura', reader;
    END IF;
    SELECT string_agg(c.relname, ', ') INTO bad
      FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
     WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p', 'v', 'm', 'f')
       AND (has_table_privilege(reader, c.oid, 'INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER')
            OR has_any_column_privilege(reader, c.oid, 'INSERT, UPDATE, REFERENCES')
            OR (lower(c.relname) IN ('sessao', 'falhaentrada') AND has_any_column_privilege(reader, c.oid, 'SELECT'))
            OR EXISTS (SELECT FROM pg_attribute a
                        WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
                          AND lower(a.attname) ~ hidden AND NOT lower(a.attname) = ANY (needed)
                          AND has_column_privilege(reader, c.oid, a.attnum, 'SELECT')));
    IF bad IS NOT NULL THEN
        RAISE EXCEPTION 'o papel % ainda pode escrever ou ler segredos em: % (permissões dadas a PUBLIC ou a um papel de que ele é membro?)', reader, bad;
    END IF;

    -- Taking CREATE from PUBLIC changes every role of the server, so it is left to the
    -- administrator, with the exact statements: the owners of the tables (the server's
    -- account, which creates them on upgrades) get it back by name.
    FOR s IN SELECT n.oid, n.nspname, n.nspowner FROM pg_namespace n
              WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
                AND has_schema_privilege(reader, n.oid, 'CREATE')
    LOOP
        IF has_schema_privilege('public', s.oid, 'CREATE') THEN
            SELECT format('REVOKE CREATE ON SCHEMA %I FROM PUBLIC;', s.nspname)
                   || coalesce(' ' || string_agg(DISTINCT format('GRANT CREATE ON SCHEMA %I TO %I;', s.nspname, r.rolname), ' '), '')
              INTO fix
              FROM pg_class c JOIN pg_roles r ON r.oid = c.relowner
             WHERE c.relnamespace = s.oid AND NOT r.rolsuper AND r.oid <> s.nspowner
               AND NOT EXISTS (SELECT FROM pg_namespace n, aclexplode(n.nspacl) a
                                WHERE n.oid = s.oid AND a.grantee = r.oid AND a.privilege_type = 'CREATE');
        ELSE
            SELECT coalesce(string_agg(format('REVOKE CREATE ON SCHEMA %I FROM %I;', s.nspname, r.rolname), ' '),
                            format('REVOKE CREATE ON SCHEMA %I FROM %I; (como o papel que concedeu)', s.nspname, reader))
              INTO fix
              FROM pg_roles r
             WHERE r.rolname <> reader AND pg_has_role(reader, r.oid, 'MEMBER')
               AND has_schema_privilege(r.oid, s.oid, 'CREATE');
        END IF;
        RAISE EXCEPTION 'o papel % ainda pode criar objetos no esquema %, por privilégio que este script não tira sem mudar outros papéis', reader, s.nspname
              USING HINT = 'Execute como administrador do banco e rode este script de novo: ' || fix;
    END LOOP;
    IF has_database_privilege(reader, current_database(), 'CREATE') THEN
        IF has_database_privilege('public', current_database(), 'CREATE') THEN
            fix := format('REVOKE CREATE ON DATABASE %I FROM PUBLIC;', current_database());
        ELSE
            SELECT coalesce(string_agg(format('REVOKE CREATE ON DATABASE %I FROM %I;', current_database(), r.rolname), ' '),
                            format('REVOKE CREATE ON DATABASE %I FROM %I; (como o papel que concedeu)', current_database(), reader))
              INTO fix
              FROM pg_roles r
             WHERE r.rolname <> reader AND pg_has_role(reader, r.oid, 'MEMBER')
               AND has_database_privilege(r.oid, current_database(), 'CREATE');
        END IF;
        RAISE EXCEPTION 'o papel % ainda pode criar esquemas no banco %', reader, current_database()
              USING HINT = 'Execute como administrador do banco e rode este script de novo: ' || fix;
    END IF;
END
\$check\$;
SQL

echo "Papel $role pronto para leitura do banco (sem SESSAO, FALHAENTRADA e colunas de segredo; sem escrever nem criar)."
if [ $have_password -eq 0 ]; then
  echo "Nenhuma senha dada: a senha do papel ficou como estava." >&2
fi
