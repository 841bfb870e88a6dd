// vx_shot_diff BEFORE_DIR AFTER_DIR [DIFF_DIR]
//   Compares the screenshots of two folders pixel for pixel, pair by pair (same relative path,
//   searched recursively for *.png), and prints one line per image:
//     <path> <differing pixels> <bounding box x,y wxh | -> [size A != size B | only in before/after]
//   With DIFF_DIR it also writes, for each pair that differs, DIFF_DIR/<path>: the after image
//   dimmed to a quarter with every differing pixel in full red, so a look finds the change.
//   Exit status: 0 when every pair is identical and no image is missing, 1 otherwise, 2 on bad use.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

QStringList pngs(const QString& root)
{
    QStringList out;
    const QDir top(QDir(root).absolutePath());
    QDirIterator it(top.path(), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << top.relativeFilePath(it.next());
    return out;
}

struct Difference {
    qint64 pixels = 0;
    QRect box;
};

Difference compare(const QImage& a, const QImage& b, QImage* marked)
{
    Difference d;
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    if (marked) {
        *marked = b.copy();
        for (int y = 0; y < marked->height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(marked->scanLine(y));
            for (int x = 0; x < marked->width(); ++x)
                line[x] = qRgb(qRed(line[x]) / 4, qGreen(line[x]) / 4, qBlue(line[x]) / 4);
        }
    }
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (la[x] == lb[x])
                continue;
            ++d.pixels;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (marked)
                reinterpret_cast<QRgb*>(marked->scanLine(y))[x] = qRgb(255, 0, 0);
        }
    }
    if (d.pixels)
        d.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: vx_shot_diff BEFORE_DIR AFTER_DIR [DIFF_DIR]\n");
        return 2;
    }
    const QString before = args[0], after = args[1], diffDir = args.value(2);
    if (!QFileInfo(before).isDir() || !QFileInfo(after).isDir()) {
        std::fprintf(stderr, "vx_shot_diff: both folders must exist\n");
        return 2;
    }
    QStringList names = pngs(before);
    const QSet<QString> inBefore(names.begin(), names.end());
    for (const QString& n : pngs(after))
        if (!inBefore.contains(n))
            names << n;
    std::sort(names.begin(), names.end());

    QTextStream out(stdout);
    bool allSame = true;
    for (const QString& name : names) {
        const QString pa = QDir(before).filePath(name), pb = QDir(after).filePath(name);
        if (!QFileInfo::exists(pa) || !QFileInfo::exists(pb)) {
            out << name << " - - only in " << (QFileInfo::exists(pa) ? "before" : "after") << '\n';
            allSame = false;
            continue;
        }
        // Alpha is compared too: a shot is opaque, so a change there is a change.
        const QImage a = QImage(pa).convertToFormat(QImage::Format_ARGB32);
        const QImage b = QImage(pb).convertToFormat(QImage::Format_ARGB32);
        if (a.isNull() || b.isNull()) {
            out << name << " - - unreadable\n";
            allSame = false;
            continue;
        }
        if (a.size() != b.size()) {
            out << name << " - - size " << a.width() << 'x' << a.height() << " != " << b.width() << 'x' << b.height()
                << '\n';
            allSame = false;
            continue;
        }
        QImage marked;
        const Difference d = compare(a, b, diffDir.isEmpty() ? nullptr : &marked);
        if (d.pixels == 0) {
            out << name << " 0 -\n";
            continue;
        }
        allSame = false;
        out << name << ' ' << d.pixels << ' ' << d.box.x() << ',' << d.box.y() << ' ' << d.box.width() << 'x'
            << d.box.height() << '\n';
        if (!diffDir.isEmpty()) {
            const QString target = QDir(diffDir).filePath(name);
            QDir().mkpath(QFileInfo(target).path());
            marked.save(target);
        }
    }
    return allSame ? 0 : 1;
}
