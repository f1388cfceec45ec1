#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Platform {

namespace {

class SystemClipboard final : public Clipboard {
public:
    void setText(const QString& text) override
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return;
        clipboard->clear();
        auto* data = new QMimeData;
        data->setText(text);  // text/plain only, no rich or image forms
        clipboard->setMimeData(data);
    }
};

class NullClipboard final : public Clipboard {
public:
    void setText(const QString&) override {}
};

}  // namespace

std::unique_ptr<Clipboard> Clipboard::system()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::make_unique<SystemClipboard>();
    return std::make_unique<NullClipboard>();
}

}  // namespace Platform
