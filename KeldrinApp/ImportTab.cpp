/*
 * Maps each import tab to its Chinese title and back; fromTitle() compares against title() itself,
 * so both directions agree, and unknown text gives none.
 */
#include "ImportTab.h"

namespace ImportTab {

QString title(Tab tab)
{
    switch (tab) {
    case scan:
        return QStringLiteral("扫描");
    case image:
        return QStringLiteral("图片");
    case link:
        return QStringLiteral("链接");
    case manual:
        break;
    }
    return QStringLiteral("手动");
}

std::optional<Tab> fromTitle(const QString& text)
{
    for (Tab tab : {scan, image, link, manual}) {
        if (title(tab) == text)
            return tab;
    }
    return std::nullopt;
}

}  // namespace ImportTab
