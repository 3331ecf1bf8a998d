#pragma once
#include <QString>
#include <QStringList>

namespace cot::shell {

// How the shell starts: read from the configuration file (default
// ~/.config/cot/cot-host.ini, else /etc/cot05000/cot-host.ini), then overridden by the
// command line:
//
//   [Servidor]  WebURL=127.0.0.1   WebPort=8211   TLS=false   CA=/path/ca.pem
//   [Banco]     URL=sqlite:/path/demo.db   (or postgresql://user:pass@host:port/db)
//   [Modulos]   Pasta=/path/to/modules     (default: the executable's folder)
//
//   --db URL  --server HOST:PORT  --operator CODE  --password TEXT (or env COT_PASSWORD)
//   --branch CODE  --config FILE  --modules DIR  --screenshot FILE  --open MODULE
//   --scenario FILE  --attachments-dir DIR  --tls  --tls-ca FILE  --help
struct HostConfig {
    QString configFile;
    QString databaseUrl;
    QString webUrl = QStringLiteral("127.0.0.1");
    int webPort = 8211;
    bool tls = false;    // HTTPS to the server, its certificate checked
    QString tlsCa;       // certificate authority (PEM) to check it against; empty: the system's
    QString moduleFolder;
    QString operatorCode;
    QString password;
    QString branch;
    QString openModule;  // module opened right after sign-in (e.g. Pkg_cot05000)
    QString screenshot;  // save an image of the main window once shown, then quit
    QString scenario;    // run this scenario file on the screens, then quit (docs/scenarios.md)
    QString attachmentsDir;  // store as the operator's attachment base folder (enciphered)
    bool help = false;
    bool version = false;
    QString error;       // bad command line (Portuguese); empty when fine

    // `arguments` without the program name; `environmentPassword` is COT_PASSWORD.
    static HostConfig fromArguments(const QStringList& arguments, const QString& environmentPassword = {});
    static QString defaultConfigFile();
    static QString defaultDatabaseUrl();
    static QString usage();
};

}  // namespace cot::shell
