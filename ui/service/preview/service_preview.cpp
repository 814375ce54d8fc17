// Shows one service window on its own, for screenshots and a look by hand:
//   rv47-service-preview adv|adv-large|range|memmap [language 0|1]
// The image is a new document of the band 400-480 MHz with a few tuning
// values changed, so the grids show something besides the defaults.

#include "model/app_state.h"
#include "model/settings.h"
#include "ui/prompts.h"
#include "ui/service/band_limits_dialog.h"
#include "ui/service/memory_map_window.h"
#include "ui/service/tuning_window.h"

#include <QApplication>
#include <QPushButton>
#include <QString>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("adv");
    rv47::AppState state;
    state.languageIndex = argc > 2 && QString::fromLocal8Bit(argv[2]) == "1" ? 1 : 0;
    state.image.settings().set(rv47::Setting::ChannelCount, 16);
    rv47::storeBandLimits(state);
    rv47::setImageDefaults(state);
    for (int s = 27; s <= 35; ++s) {
        state.image.tuning().setSquelch(s, static_cast<std::uint8_t>(30 + s));
        state.image.tuning().setNoise(s, static_cast<std::uint8_t>(90 - s));
    }

    rv47::QtPrompts prompts;
    std::unique_ptr<QDialog> window;
    if (which == "adv" || which == "adv-large") {
        auto adv = std::make_unique<rv47::TuningWindow>(state, prompts);
        if (which == "adv-large") // enlarged, so that the band-limit grid shows
            adv->resize(adv->width(), adv->applyButton->geometry().bottom() + 40);
        window = std::move(adv);
    } else if (which == "range") {
        window = std::make_unique<rv47::BandLimitsDialog>(state, prompts, nullptr, [] {});
    } else if (which == "memmap") {
        window = std::make_unique<rv47::MemoryMapWindow>(state, prompts);
    } else {
        std::fprintf(stderr, "usage: rv47-service-preview adv|adv-large|range|memmap [0|1]\n");
        return 2;
    }
    window->show();
    QObject::connect(window.get(), &QDialog::finished, &app, &QApplication::quit);
    return app.exec();
}
