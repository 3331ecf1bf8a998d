#include "server/rpc/server_config.h"

#include <QCommandLineParser>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <utility>

#include "server/rpc/client_address.h"
#include "server/rpc/request_limits.h"

namespace cot::server {

namespace {

[[noreturn]] void fail(const QString& text) { throw ConfigError(text.toStdString()); }

int parsePort(const QString& text, const QString& origin) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 0 || port > 65535) fail(QStringLiteral("Porta inválida em %1: \"%2\".").arg(origin, text));
    return port;
}

QString normaliseDatabaseUrl(const QString& url, const QString& origin) {
    const QString u = url.trimmed();
    if (u.startsWith(QLatin1String("sqlite:"))) {
        const QString path = u.mid(7);
        if (path.isEmpty()) fail(QStringLiteral("Caminho do banco SQLite ausente em %1.").arg(origin));
        return QStringLiteral("sqlite:") + QFileInfo(path).absoluteFilePath();
    }
    if (u.startsWith(QLatin1String("postgresql://")) || u.startsWith(QLatin1String("postgres://"))) return u;
    fail(QStringLiteral("Banco de dados inválido em %1: use sqlite:CAMINHO ou postgresql://...").arg(origin));
}

// A configuration file holds the options as "name = value" lines (the option without its
// dashes; "no-seed = sim"), "#" starting a comment. They come before the command line's,
// which therefore win.
// Read here, not with QSettings: its INI reader cuts a value at ";" or "#" (a password in
// the db URL), keeps only the last of repeated names (limit) and names no line in errors.
QStringList optionsFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("Arquivo de configuração não encontrado ou sem permissão de leitura: %1.").arg(path));
    static const QStringList valued{"db",      "listen",  "port",          "threads", "session-minutes",
                                    "tls-cert", "tls-key", "allowed-origin", "trusted-proxy",
                                    "log",      "backup-before-migrate", "public-url", "limit"};
    QStringList out;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        const QString where = QStringLiteral("%1:%2").arg(path).arg(number);
        if (key == QLatin1String("no-seed")) {
            const QString v = value.toLower();
            if (v == QLatin1String("sim") || v == QLatin1String("true") || v == QLatin1String("1")) out << "--no-seed";
            else if (!(v == QStringLiteral("não") || v == QLatin1String("nao") || v == QLatin1String("false") || v == QLatin1String("0")))
                fail(QStringLiteral("Valor inválido em %1: no-seed = %2 (use sim ou não).").arg(where, value));
        } else if (valued.contains(key)) {
            if (eq < 0 || value.isEmpty()) fail(QStringLiteral("Falta o valor de %1 em %2.").arg(key, where));
            out << QStringLiteral("--") + key << value;
        } else {
            fail(QStringLiteral("Opção desconhecida em %1: %2.").arg(where, key));
        }
    }
    return out;
}

// "--allowed-origin" may be repeated and each value may list several, comma separated.
QStringList parseOrigins(const QString& text, const QString& source) {
    QStringList out;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        const QString normalised = request_limits::normaliseOrigin(item);
        if (normalised.isEmpty())
            fail(QStringLiteral("Origem inválida em %1: \"%2\" (use esquema://máquina[:porta], ex.: "
                                "https://intranet.exemplo.com.br).")
                     .arg(source, item.trimmed()));
        if (!out.contains(normalised)) out << normalised;
    }
    if (out.isEmpty()) fail(QStringLiteral("Origem vazia em %1.").arg(source));
    return out;
}

// "--public-url": where clients reach the server from outside, http or https, no path.
QString parsePublicUrl(const QString& text) {
    QString base = text.trimmed();
    while (base.endsWith(u'/')) base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        fail(QStringLiteral("Endereço público inválido em --public-url: \"%1\" (use "
                            "http(s)://máquina[:porta][/caminho], ex.: https://propostas.exemplo.com.br).")
                 .arg(text.trimmed()));
    return base;
}

// "--trusted-proxy" likewise; addresses only, since a name could resolve elsewhere later.
QStringList parseProxies(const QString& text, const QString& source) {
    QStringList out;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        const std::optional<QString> address = canonicalAddress(item);
        if (!address)
            fail(QStringLiteral("Endereço de proxy inválido em %1: \"%2\" (use um endereço IPv4 ou IPv6, "
                                "ex.: 127.0.0.1).")
                     .arg(source, item.trimmed()));
        if (!out.contains(*address)) out << *address;
    }
    if (out.isEmpty()) fail(QStringLiteral("Endereço de proxy vazio em %1.").arg(source));
    return out;
}

}  // namespace

bool ServerConfig::listensBeyondLoopback() const {
    const QString address = listenAddress.trimmed().toLower();
    return !(address == QLatin1String("localhost") || address == QLatin1String("::1") ||
             address.startsWith(QLatin1String("127.")));
}

QString ServerConfig::defaultDatabaseUrl(const QString& executablePath) {
    QString root = QDir::currentPath();
    if (!executablePath.isEmpty()) {
        const QDir binDir = QFileInfo(executablePath).absoluteDir();
        QDir candidate = binDir;
        if (binDir.dirName() == QLatin1String("bin") && candidate.cdUp() && candidate.cdUp() &&
            QFileInfo::exists(candidate.filePath(QStringLiteral("CMakeLists.txt"))))
            root = candidate.absolutePath();
    }
    return QStringLiteral("sqlite:") + QDir(root).filePath(QStringLiteral("var/demo.db"));
}

QString ServerConfig::usage() {
    return QStringLiteral(
        "Uso: cot05000-server [opções]\n"
        "  --config ARQ    lê as opções de ARQ (linhas \"nome = valor\", ex.: port = 8211,\n"
        "                  no-seed = sim); as da linha de comando prevalecem\n"
        "  --db URL        banco: sqlite:CAMINHO ou postgresql://usuario:senha@host:porta/banco\n"
        "                  (padrão: sqlite:<projeto>/var/demo.db; variável COT_DB)\n"
        "  --listen ENDER  endereço de escuta (padrão 127.0.0.1; variável COT_LISTEN)\n"
        "  --port N        porta (padrão 8211, 0 = livre; variável COT_PORT)\n"
        "  --threads N     chamadas que usam o banco ao mesmo tempo, cada uma com sua conexão\n"
        "                  (padrão 16); as demais aguardam a vez; as conexões dos clientes\n"
        "                  não ocupam linhas de execução enquanto esperam\n"
        "  --limit NOME=VALOR  muda um limite do que cada cliente pode tomar do servidor\n"
        "                  (repetível): header-lines (100), header-bytes (16384), head-seconds\n"
        "                  (10), idle-seconds (10), connections-per-address (32), connections\n"
        "                  (4096), write-seconds (30), page-per-minute (60), page-burst (20),\n"
        "                  page-queue (64), body-megabytes (256); veja docs/security.md\n"
        "  --session-minutes N  minutos sem uso que encerram uma sessão (padrão 480)\n"
        "  --tls-cert ARQ  certificado (PEM) para atender em HTTPS; pede --tls-key\n"
        "  --tls-key ARQ   chave privada (PEM) do certificado\n"
        "  --allowed-origin ORIGEM  aceita chamadas de páginas web dessa origem\n"
        "                  (ex.: https://intranet.exemplo.com.br); repetível ou separada por\n"
        "                  vírgulas; sem ela, chamadas vindas de páginas web são recusadas\n"
        "                  (variável COT_ALLOWED_ORIGIN)\n"
        "  --trusted-proxy ENDER  proxy (nginx...) cujo cabeçalho X-Forwarded-For indica o\n"
        "                  endereço do cliente (último da lista); repetível ou separado por\n"
        "                  vírgulas; de outros endereços o cabeçalho é ignorado\n"
        "                  (variável COT_TRUSTED_PROXY)\n"
        "  --public-url URL  endereço pelo qual os clientes chegam ao servidor, usado nos\n"
        "                  links das propostas enviadas por e-mail (ex.: https://propostas.\n"
        "                  exemplo.com.br); padrão: o próprio esquema, endereço e porta\n"
        "  --no-seed       não grava os dados de demonstração num banco vazio\n"
        "  --backup ARQ    copia o banco SQLite em uso para ARQ (cópia consistente) e sai\n"
        "                  (modo 0600); se ARQ for uma pasta ou terminar em /, grava\n"
        "                  ARQ/cot05000-AAAAMMDD-HHMMSS.db, criando a pasta (0700)\n"
        "  --keep N        com --backup numa pasta: mantém só as N cópias cot05000-*.db mais\n"
        "                  novas dela, apagando as mais antigas depois de uma cópia bem-sucedida\n"
        "                  (0 = mantém todas)\n"
        "  --restore ARQ   substitui o banco SQLite pela cópia ARQ e sai (recusado com servidor\n"
        "                  ativo); o banco mantém dono, grupo e permissões\n"
        "  --backup-before-migrate PASTA  ao iniciar, copia para PASTA um banco SQLite de\n"
        "                  esquema mais antigo antes de atualizá-lo; se a cópia falhar, não inicia\n"
        "  --log ARQ       acrescenta o log de requisições e as mensagens do servidor a ARQ\n"
        "                  (criado com modo 0640) em vez da saída de erros; SIGHUP reabre ARQ\n"
        "  --set-password OPERADOR  grava a senha do operador, lida da entrada padrão, e\n"
        "                  encerra as sessões dele\n"
        "  --import PASTA  carrega os cadastros (filiais, operadores, clientes...) dos arquivos\n"
        "                  CSV da PASTA, numa só transação, e sai; com qualquer erro nada é\n"
        "                  gravado (veja docs/registers.md)\n"
        "  --export PASTA  grava os cadastros em arquivos CSV na PASTA (criada se faltar) e sai;\n"
        "                  recusado se a pasta já tiver algum desses arquivos\n"
        "  --send-reminders  envia a cada vendedor um e-mail com as propostas dele a vencer\n"
        "                  (dias por filial em FILIAL.NRDIASLEMBRETE, padrão 5) e as vencidas\n"
        "                  ontem, uma vez por dia cada, e sai (veja docs/deploy.md)\n"
        "  --version       mostra a versão\n"
        "  --help          mostra esta ajuda\n"
        "Códigos de saída: 0 encerrado normalmente; 1 falha (início, cópia, restauração,\n"
        "  importação ou exportação de cadastros, algum lembrete não enviado);\n"
        "  2 opções inválidas ou operação que não vale para este banco; 3 banco de esquema\n"
        "  mais novo que o deste programa (atualize o programa; não adianta reiniciar)\n");
}

ServerConfig ServerConfig::fromArgs(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (exe.isEmpty() && argc > 0) exe = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    return fromArgs(args, QProcessEnvironment::systemEnvironment(), exe);
}

namespace {

// Options that take a value ("--port 8211" or "--port=8211"); the others are switches.
const QStringList kValued{"config",     "db",         "listen",  "port",    "threads",       "limit",
                          "session-minutes", "tls-cert", "tls-key", "allowed-origin", "trusted-proxy",
                          "public-url", "backup",     "keep",    "restore", "backup-before-migrate",
                          "log",        "set-password", "import", "export"};
const QStringList kSwitches{"version", "no-seed", "send-reminders"};

// The options as given; the faults the parser finds (an unknown option, a value missing)
// are told as ConfigError.
void parseOptions(QCommandLineParser& parser, QStringList args) {
    for (const QString& name : kValued) parser.addOption(QCommandLineOption(name, {}, QStringLiteral("valor")));
    for (const QString& name : kSwitches) parser.addOption(QCommandLineOption(name));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    // A switch given a value ("--no-seed=1") has always counted as the switch alone.
    for (QString& arg : args) {
        const QString name = arg.section(u'=', 0, 0);
        if (arg.startsWith(QLatin1String("--")) && arg.contains(u'=') &&
            (kSwitches.contains(name.mid(2)) || name == QLatin1String("--help")))
            arg = name;
    }
    args.prepend(QStringLiteral("cot05000-server"));  // the parser skips the program's name
    const bool parsed = parser.parse(args);
    args.removeFirst();
    // Whether args[i] is the value of the option before it.
    const auto isValue = [&args](qsizetype i) {
        return i > 0 && args[i - 1].startsWith(QLatin1String("--")) && !args[i - 1].contains(u'=') &&
               kValued.contains(args[i - 1].mid(2));
    };
    // "--" ends the options for the parser, which also takes the short name with two dashes;
    // neither has ever been an option here.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--") && args[i].section(u'=', 0, 0) != QLatin1String("--h")) continue;
        if (!isValue(i)) fail(QStringLiteral("Opção desconhecida: %1.").arg(args[i]));
    }
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString unknown = parser.unknownOptionNames().first();
        for (const QString& arg : args) {
            const QString given = arg.section(u'=', 0, 0);
            if (given == QLatin1String("--") + unknown || given == QLatin1Char('-') + unknown)
                fail(QStringLiteral("Opção desconhecida: %1.").arg(arg));
        }
        for (const QString& arg : args)  // one of several letters after a single dash ("-hx")
            if (arg.startsWith(u'-') && !arg.startsWith(QLatin1String("--")) && arg != QLatin1String("-h"))
                fail(QStringLiteral("Opção desconhecida: %1.").arg(arg));
    }
    // A valued option that ends the command line has no value.
    if (!parsed) fail(QStringLiteral("Falta o valor de %1.").arg(args.last().section(u'=', 0, 0)));
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("Opção desconhecida: %1.").arg(parser.positionalArguments().first()));
}

// The options in the order given, each one as it comes: a later one replaces an earlier
// one, the repeatable ones add up.
ServerConfig configFrom(const QCommandLineParser& parser, const QProcessEnvironment& env,
                        const QString& executablePath) {
    ServerConfig config;
    if (env.contains("COT_DB")) config.databaseUrl = normaliseDatabaseUrl(env.value("COT_DB"), "COT_DB");
    if (env.contains("COT_LISTEN")) config.listenAddress = env.value("COT_LISTEN").trimmed();
    if (env.contains("COT_PORT")) config.port = parsePort(env.value("COT_PORT"), "COT_PORT");
    if (env.contains("COT_ALLOWED_ORIGIN"))
        config.allowedOrigins = parseOrigins(env.value("COT_ALLOWED_ORIGIN"), "COT_ALLOWED_ORIGIN");
    if (env.contains("COT_TRUSTED_PROXY"))
        config.trustedProxies = parseProxies(env.value("COT_TRUSTED_PROXY"), "COT_TRUSTED_PROXY");
    // The command line's (and the file's) replace the environment's.
    bool originsGiven = false, proxiesGiven = false;

    QHash<QString, int> seen;
    for (const QString& option : parser.optionNames()) {
        const QString value = parser.values(option).value(seen[option]++);
        if (option == QLatin1String("help") || option == QLatin1String("h")) {
            config.helpRequested = true;
        } else if (option == QLatin1String("version")) {
            config.versionRequested = true;
        } else if (option == QLatin1String("db")) {
            config.databaseUrl = normaliseDatabaseUrl(value, "--db");
        } else if (option == QLatin1String("listen")) {
            config.listenAddress = value.trimmed();
        } else if (option == QLatin1String("port")) {
            config.port = parsePort(value, "--port");
        } else if (option == QLatin1String("threads")) {
            bool ok = false;
            config.threads = value.toInt(&ok);
            if (!ok || config.threads < 1 || config.threads > 1024)
                fail(QStringLiteral("Número de linhas de execução inválido: \"%1\".").arg(value));
        } else if (option == QLatin1String("session-minutes")) {
            bool ok = false;
            config.sessionIdleMinutes = value.toInt(&ok);
            if (!ok || config.sessionIdleMinutes < 1 || config.sessionIdleMinutes > 24 * 60)
                fail(QStringLiteral("Minutos de sessão inválidos (de 1 a 1440): \"%1\".").arg(value));
        } else if (option == QLatin1String("tls-cert")) {
            config.tlsCertificate = value.trimmed();
        } else if (option == QLatin1String("tls-key")) {
            config.tlsKey = value.trimmed();
        } else if (option == QLatin1String("allowed-origin")) {
            if (!std::exchange(originsGiven, true)) config.allowedOrigins.clear();
            for (const QString& o : parseOrigins(value, "--allowed-origin"))
                if (!config.allowedOrigins.contains(o)) config.allowedOrigins << o;
        } else if (option == QLatin1String("trusted-proxy")) {
            if (!std::exchange(proxiesGiven, true)) config.trustedProxies.clear();
            for (const QString& p : parseProxies(value, "--trusted-proxy"))
                if (!config.trustedProxies.contains(p)) config.trustedProxies << p;
        } else if (option == QLatin1String("limit")) {
            config.limits.apply(value);
        } else if (option == QLatin1String("public-url")) {
            config.publicUrl = parsePublicUrl(value);
        } else if (option == QLatin1String("backup")) {
            config.backupFile = value.trimmed();
        } else if (option == QLatin1String("set-password")) {
            config.passwordFor = value.trimmed().toUpper();
            if (config.passwordFor.isEmpty()) fail(QStringLiteral("Operador vazio em --set-password."));
        } else if (option == QLatin1String("keep")) {
            bool ok = false;
            config.keepBackups = value.trimmed().toInt(&ok);
            if (!ok || config.keepBackups < 0)
                fail(QStringLiteral("Número de cópias a manter inválido em --keep: \"%1\".").arg(value));
        } else if (option == QLatin1String("backup-before-migrate")) {
            config.backupBeforeMigrate = value.trimmed();
            if (config.backupBeforeMigrate.isEmpty()) fail(QStringLiteral("Pasta vazia em --backup-before-migrate."));
        } else if (option == QLatin1String("log")) {
            config.logFile = value.trimmed();
            if (config.logFile.isEmpty()) fail(QStringLiteral("Arquivo vazio em --log."));
        } else if (option == QLatin1String("import")) {
            config.importFolder = value.trimmed();
            if (config.importFolder.isEmpty()) fail(QStringLiteral("Pasta vazia em --import."));
            if (!QFileInfo(config.importFolder).isDir())
                fail(QStringLiteral("Pasta de cadastros não encontrada: %1.").arg(config.importFolder));
        } else if (option == QLatin1String("export")) {
            config.exportFolder = value.trimmed();
            if (config.exportFolder.isEmpty()) fail(QStringLiteral("Pasta vazia em --export."));
        } else if (option == QLatin1String("restore")) {
            config.restoreFile = value.trimmed();
        } else if (option == QLatin1String("send-reminders")) {
            config.sendReminders = true;
        } else if (option == QLatin1String("no-seed")) {
            config.seedDemo = false;
        }
    }
    if (config.listenAddress.isEmpty()) fail(QStringLiteral("Endereço de escuta vazio."));
    if (!config.backupFile.isEmpty() && !config.restoreFile.isEmpty())
        fail(QStringLiteral("--backup e --restore não podem ser usados juntos."));
    {
        const int modes = !config.importFolder.isEmpty() + !config.exportFolder.isEmpty() +
                          !config.passwordFor.isEmpty() + !(config.backupFile.isEmpty() && config.restoreFile.isEmpty()) +
                          config.sendReminders;
        if (modes > 1)
            fail(QStringLiteral("Use uma operação por vez: --import, --export, --set-password, --backup, --restore "
                                "ou --send-reminders."));
    }
    if (config.keepBackups > 0 && config.backupFile.isEmpty())
        fail(QStringLiteral("--keep só vale com --backup PASTA."));
    if (config.tlsCertificate.isEmpty() != config.tlsKey.isEmpty())
        fail(QStringLiteral("--tls-cert e --tls-key vão juntos."));
    for (const QString& file : {config.tlsCertificate, config.tlsKey})
        if (!file.isEmpty() && !QFileInfo(file).isReadable())
            fail(QStringLiteral("Arquivo de TLS não encontrado ou sem permissão de leitura: %1.").arg(file));
    if (config.databaseUrl.isEmpty()) config.databaseUrl = ServerConfig::defaultDatabaseUrl(executablePath);
    return config;
}

}  // namespace

ServerConfig ServerConfig::fromArgs(const QStringList& arguments, const QProcessEnvironment& env,
                                    const QString& executablePath) {
    QCommandLineParser parser;
    parseOptions(parser, arguments);
    const QStringList files = parser.values(QStringLiteral("config"));
    if (files.size() > 1) fail(QStringLiteral("Opção desconhecida: --config."));
    if (!files.isEmpty()) {
        // The file's options first: the command line's, read after them, win.
        QCommandLineParser withFile;
        parseOptions(withFile, optionsFromFile(files.first()) + arguments);
        return configFrom(withFile, env, executablePath);
    }
    return configFrom(parser, env, executablePath);
}

QString displayDatabaseUrl(const QString& url) {
    if (!url.startsWith(QLatin1String("postgres"))) return url;
    QUrl u(url);
    if (!u.password().isEmpty()) u.setPassword(QStringLiteral("***"));
    return u.toString();
}

}  // namespace cot::server
