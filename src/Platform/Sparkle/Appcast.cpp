/*
 * Reads RSS update feeds and orders version texts. versionPieces splits a version into digit and
 * non-digit runs, comparePieces orders two runs, and compareVersions walks the runs pairwise and
 * decides on the first difference or on the longer tail. newestAppcastItem streams the XML once,
 * filling one SUAppcastItem per <item> from its child elements and enclosure attributes, and on
 * each </item> keeps it if it has a URL and a version newer by compareVersions than the best so
 * far. isAppcast only checks that the text is well-formed with "rss" as its root element.
 */
#include "Platform/Sparkle/Appcast.h"

#include <QXmlStreamReader>

#include <cctype>

namespace platform {

namespace {

// Splits a version into runs of digits and runs of other characters, dots dropped.
std::vector<std::string> versionPieces(const std::string& version)
{
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < version.size();) {
        if (version[i] == '.') {
            ++i;
            continue;
        }
        // Each run holds only digits or only non-digits, so "1.0b2" splits into "1", "0", "b",
        // "2"; repeated dots, as in "1..2", leave no empty pieces.
        const bool digits = std::isdigit(static_cast<unsigned char>(version[i]));
        std::size_t end = i;
        while (end < version.size() && version[end] != '.'
               && static_cast<bool>(std::isdigit(static_cast<unsigned char>(version[end]))) == digits)
            ++end;
        pieces.push_back(version.substr(i, end - i));
        i = end;
    }
    return pieces;
}

bool isNumber(const std::string& piece)
{
    return !piece.empty() && std::isdigit(static_cast<unsigned char>(piece.front()));
}

int comparePieces(const std::string& a, const std::string& b)
{
    if (isNumber(a) && isNumber(b)) {
        // Leading zeros are dropped ("000" becomes "" and equals "0"); then the longer digit run
        // is the larger, and equal lengths compare as text, so no number is parsed and no run
        // overflows: "010" against "9" is "10" against "9", longer, so newer.
        const auto strip = [](const std::string& s) { return s.substr(std::min(s.find_first_not_of('0'), s.size())); };
        const std::string x = strip(a), y = strip(b);
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        return x.compare(y);
    }
    if (isNumber(a) != isNumber(b))
        return isNumber(a) ? 1 : -1; // 1.0 is newer than 1.0b
    // Two text runs compare byte by byte; only the sign matters, as compareVersions maps the
    // result to -1, 0 or 1.
    return a.compare(b);
}

QString attribute(const QXmlStreamReader& reader, const char* name)
{
    for (const auto& attribute : reader.attributes())
        if (attribute.qualifiedName() == QLatin1String(name))
            return attribute.value().toString();
    return {};
}

} // namespace

int compareVersions(const std::string& a, const std::string& b)
{
    const auto left = versionPieces(a), right = versionPieces(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        // When one version runs out, a digit run left in the other makes that other newer ("1.0.1"
        // over "1.0") and a text run makes it older: for "1.0" against "1.0b" the leftover is "b",
        // so this returns 1.
        if (i >= left.size())
            return isNumber(right[i]) ? -1 : 1;
        if (i >= right.size())
            return isNumber(left[i]) ? 1 : -1;
        if (const int order = comparePieces(left[i], right[i]); order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

std::optional<SUAppcastItem> newestAppcastItem(const std::string& feedText)
{
    QXmlStreamReader reader(QByteArray::fromStdString(feedText));
    std::optional<SUAppcastItem> newest;
    SUAppcastItem item;
    // An item without a URL or a version is ignored; a tie keeps the earlier item; the display
    // version falls back to the build version only for the item kept.
    const auto finishItem = [&] {
        if (!item.fileURL.empty() && !item.versionString.empty()
            && (!newest || compareVersions(item.versionString, newest->versionString) > 0)) {
            if (item.displayVersionString.empty())
                item.displayVersionString = item.versionString;
            newest = item;
        }
    };
    while (!reader.atEnd()) {
        reader.readNext();
        const QString name = reader.qualifiedName().toString();
        // Each <item> starts from empty fields, so values read outside items, such as the
        // channel's title, never reach a kept item.
        if (reader.isStartElement() && name == "item") {
            item = {};
        } else if (reader.isEndElement() && name == "item") {
            finishItem();
        } else if (reader.isStartElement() && name == "title") {
            item.title = reader.readElementText().trimmed().toStdString();
        } else if (reader.isStartElement() && name == "sparkle:version") {
            item.versionString = reader.readElementText().trimmed().toStdString();
        } else if (reader.isStartElement() && name == "sparkle:shortVersionString") {
            item.displayVersionString = reader.readElementText().trimmed().toStdString();
        } else if (reader.isStartElement() && name == "enclosure") {
            // Enclosure attributes override versions read earlier from elements of the same item,
            // but an empty attribute leaves them as they were.
            item.fileURL = attribute(reader, "url").toStdString();
            item.edSignature = attribute(reader, "sparkle:edSignature").toStdString();
            if (const auto version = attribute(reader, "sparkle:version"); !version.isEmpty())
                item.versionString = version.toStdString();
            if (const auto shortVersion = attribute(reader, "sparkle:shortVersionString"); !shortVersion.isEmpty())
                item.displayVersionString = shortVersion.toStdString();
        }
    }
    // Any XML error discards the result, even items already found before it.
    if (reader.hasError())
        return std::nullopt;
    return newest;
}

bool isAppcast(const std::string& feedText)
{
    QXmlStreamReader reader(QByteArray::fromStdString(feedText));
    bool rootIsRss = false;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // Only the first start element is checked; reading goes on to the end so that hasError
        // covers the whole text.
        if (reader.isStartElement() && !rootSeen) {
            rootSeen = true;
            rootIsRss = reader.qualifiedName() == QLatin1String("rss");
        }
    }
    return rootIsRss && !reader.hasError();
}

} // namespace platform
