// Generates the program's databases from the readable sources under data/:
//   wxagen meta <data folder> <WXA_Data.dat>
//   wxagen template <WXA_Data.dat> <data folder> <country> <system> <version> <WXA_Default.Dat>
#include "Generate.h"

#include <QCoreApplication>
#include <QTextStream>
#include <stdexcept>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    try {
        if (args.size() == 4 && args[1] == QLatin1String("meta")) {
            wxagen::buildMetadata(args[2], args[3]);
            return 0;
        }
        if (args.size() == 8 && args[1] == QLatin1String("template")) {
            wxagen::buildTemplate(args[2], args[3], {args[4].toInt(), args[5].toInt(), args[6].toInt()}, args[7]);
            return 0;
        }
        err << "usage: wxagen meta <data> <out> | wxagen template <meta> <data> <country> <system> <version> <out>\n";
        return 2;
    } catch (const std::exception& e) {
        err << "wxagen: " << e.what() << "\n";
        return 1;
    }
}
