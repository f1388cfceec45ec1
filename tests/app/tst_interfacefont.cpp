// Where the interface's Han characters come from: the cut made from the desktop's font, drawn
// exactly as the desktop's font draws them, and nothing else taken from it.
#include <InterfaceFont.h>

#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {

// Qt gives a separate glyph run for each stretch of text drawn with one font, so the runs show
// which faces were really picked, fallback included.
QList<QGlyphRun> laidOut(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

}  // namespace

class TestInterfaceFont : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so the application font and the family looked up below are
    // read after this call.
    void initTestCase() { InterfaceFont::use(); }

    void eachTextTakesItsFace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromCut");
        QTest::newRow("a label") << QStringLiteral("设备密码保护") << true;
        QTest::newRow("an error") << QStringLiteral("二维码数据解析失败") << true;
        QTest::newRow("Latin") << QStringLiteral("GitHub") << false;
        QTest::newRow("digits") << QStringLiteral("123 456") << false;
        // Characters of no label (a name typed in Chinese) still come from the desktop's font.
        QTest::newRow("a name") << QStringLiteral("龘鑫") << false;
    }

    void eachTextTakesItsFace()
    {
        QFETCH(QString, text);
        QFETCH(bool, fromCut);
        const QList<QGlyphRun> runs = laidOut(text, QGuiApplication::font());
        // A text split between two faces would give more than one run, so passing here lets the
        // first run speak for the whole text.
        QCOMPARE(runs.size(), 1);
        // Compared with the flag, so the false rows fail if "GitHub" or "123 456" comes from the
        // cut.
        QCOMPARE(runs.first().rawFont().familyName() == InterfaceFont::family, fromCut);
        QVERIFY(!runs.first().glyphIndexes().contains(0));  // no missing-glyph boxes
    }

    void drawsLikeTheDesktopFont_data()
    {
        QTest::addColumn<int>("weight");
        QTest::newRow("regular") << int(QFont::Normal);
        QTest::newRow("bold") << int(QFont::Bold);
    }

    void drawsLikeTheDesktopFont()
    {
        QFETCH(int, weight);
        const QString text = QStringLiteral("已复制导入验证码");
        QFont cut(InterfaceFont::family);
        QFont desktop(QStringLiteral("Noto Sans CJK SC"));
        // Size and weight must match, since positions and pixels are compared exactly.
        for (QFont* font : {&cut, &desktop}) {
            font->setPixelSize(15);
            font->setWeight(QFont::Weight(weight));
        }
        const QGlyphRun ours = laidOut(text, cut).constFirst();
        const QGlyphRun theirs = laidOut(text, desktop).constFirst();
        // Font matching substitutes silently; without these two checks one face could be compared
        // with itself and pass.
        QCOMPARE(ours.rawFont().familyName(), InterfaceFont::family);
        QCOMPARE(theirs.rawFont().familyName(), QStringLiteral("Noto Sans CJK SC"));
        QCOMPARE(ours.positions(), theirs.positions());
        // Counts on one glyph per character: eight characters, indexes 0 to 7.
        for (int i = 0; i < text.size(); ++i) {
            // Each font supplies its own glyph index, as the two may number the same character
            // differently.
            const QImage a = ours.rawFont().alphaMapForGlyph(ours.glyphIndexes().at(i), QRawFont::PixelAntialiasing);
            const QImage b = theirs.rawFont().alphaMapForGlyph(theirs.glyphIndexes().at(i), QRawFont::PixelAntialiasing);
            // Two null images compare equal, hence the null check.
            QVERIFY2(!a.isNull() && a == b, qPrintable(text.mid(i, 1)));
        }
    }
};

QTEST_MAIN(TestInterfaceFont)
#include "tst_interfacefont.moc"
