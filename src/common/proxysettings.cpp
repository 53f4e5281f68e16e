#include "common/proxysettings.h"

#include "common/inifile.h"

#include <QStringList>
#include <QUrl>

namespace sokuri {

using namespace Qt::StringLiterals;

namespace {

const QString Section = u"proxy"_s;

QString environmentValue(const QProcessEnvironment& environment, const QString& name)
{
    const QString lower = environment.value(name);
    return lower.isEmpty() ? environment.value(name.toUpper()) : lower;
}

// True when host is named by the comma-separated list of no_proxy: the name
// itself or a domain above it; "*" names every host.
bool excluded(const QString& noProxy, const QString& host)
{
    const QString name = host.toLower();
    for (QString entry : noProxy.split(u',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == u"*")
            return true;
        if (!entry.startsWith(u'[')) // a port after the name does not matter
            entry = entry.section(u':', 0, 0);
        while (entry.startsWith(u'.'))
            entry.remove(0, 1);
        if (!entry.isEmpty() && (name == entry || name.endsWith(u'.' + entry)))
            return true;
    }
    return false;
}

// A proxy written as the environment writes it: "http://user:pass@host:port/",
// "socks5://host:port" or plain "host:port".
QNetworkProxy fromEnvironment(const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return QNetworkProxy::NoProxy;
    const QUrl url(text.contains(u"://"_s) ? text : u"http://"_s + text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty())
        return QNetworkProxy::NoProxy;
    const bool socks = scheme == u"socks5" || scheme == u"socks5h";
    if (!socks && scheme != u"http")
        return QNetworkProxy::NoProxy;
    return QNetworkProxy(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, url.host(),
                         quint16(url.port(socks ? 1080 : 80)), url.userName(), url.password());
}

} // namespace

ProxySettings LoadProxySettings(const AppPaths& paths)
{
    const IniFile ini = IniFile::load(paths.IniPath);
    ProxySettings settings;
    const QString type = ini.value(Section, u"type"_s).trimmed();
    if (type == u"0")
        settings.type = ProxySettings::None;
    else if (type == u"2")
        settings.type = ProxySettings::Own;
    settings.host = ini.value(Section, u"host"_s).trimmed();
    settings.port = ini.value(Section, u"port"_s).trimmed();
    settings.user = ini.value(Section, u"user"_s);
    settings.password = ini.value(Section, u"password"_s);
    return settings;
}

bool SaveProxySettings(const AppPaths& paths, const ProxySettings& settings, QString* errorText)
{
    return WriteIniStrings(Section,
                           {{u"type"_s, QString::number(settings.type)},
                            {u"host"_s, settings.host},
                            {u"port"_s, settings.port},
                            {u"user"_s, settings.user},
                            {u"password"_s, settings.password}},
                           paths.IniPath, errorText);
}

QNetworkProxy ProxyFor(const ProxySettings& settings, const QString& scheme, const QString& host,
                       const QProcessEnvironment& environment)
{
    if (settings.type == ProxySettings::None)
        return QNetworkProxy::NoProxy;
    if (settings.type == ProxySettings::Own) {
        bool ok = false;
        const uint port = settings.port.toUInt(&ok);
        if (settings.host.isEmpty() || !ok || port == 0 || port > 65535)
            return QNetworkProxy::NoProxy;
        return QNetworkProxy(QNetworkProxy::HttpProxy, settings.host, quint16(port), settings.user,
                             settings.password);
    }
    if (excluded(environmentValue(environment, u"no_proxy"_s), host))
        return QNetworkProxy::NoProxy;
    return fromEnvironment(environmentValue(
        environment,
        scheme.compare(u"https", Qt::CaseInsensitive) == 0 ? u"https_proxy"_s : u"http_proxy"_s));
}

QString ProxyName(const QNetworkProxy& proxy)
{
    return proxy.hostName() + u':' + QString::number(proxy.port());
}

QList<QNetworkProxy> SettingsProxyFactory::queryProxy(const QNetworkProxyQuery& query)
{
    return {ProxyFor(m_settings, query.url().scheme(), query.peerHostName())};
}

} // namespace sokuri
