/*
 * Builds the shop's list of ball colours from the Ball table and handles buying and choosing them.
 * The constructor reads the coins, attaches the layout, builds the counter and the cells, and then
 * marks the stored choice. A tap goes to onCell, which buys a locked colour if the coins allow and
 * then calls select; select tells the play scene, moves the marker and stores the choice. Coins,
 * locks and choice live in the preferences, so each change is written there as it happens. The
 * layer relies on its place in the tree: its parent is the title, whose parent is the play scene.
 */
#include "app/scenes/ShopLayer.h"

#include "app/MyApp.h"
#include "app/data/DataMgr.h"
#include "app/scenes/LayoutButtons.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/ScreenLayout.h"
#include "app/scenes/TitleLayer.h"
#include "engine/action/MoveBy.h"
#include "engine/base/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"

namespace ui = engine::ui;

namespace {

// `view` is the list's place in the layer. A cell's x, measured from the middle of its row, is
// interval1 * column - interval2: with 200 and 390 the three columns lie at -190, 10 and 210.
struct ListGeometry {
    engine::Rect view;
    float interval1, interval2, rowHeight;
};

// Takes the names ScreenLayout::variant gives; anything but the first two gets the last set.
ListGeometry geometryFor(const std::string& variant) {
    if (variant == "iph4") return {{0, 260, 620, 530}, 200, 390, 120};
    if (variant == "ipad") return {{0, 280, 700, 530}, 220, 405, 120};
    return {{0, 300, 620, 600}, 200, 390, 130};
}

constexpr int kBackTag = 1;
constexpr int kRows = 8;
constexpr int kColumns = 3;

}  // namespace

ShopLayer::ShopLayer() {
    engine::Preferences& prefs = app->context().prefs;
    // Read before the counter and the cells are made: the counter shows this value, and onCell
    // compares prices with this member rather than with the preferences.
    coinCount = prefs.getInteger("coinCount", 0);
    _uiNode = engine::Node::create();
    addChild(_uiNode);
    arr_goods.clear();

    const std::string file = ScreenLayout::file("shoply", app->height());
    _widget = ScreenLayout::load(file, "shop");
    if (_widget) {
        _uiNode->addChild(_widget);
        LayoutButtons::wire(
            *_widget, {{"Bt_QvFanHui01", kBackTag}},
            [this](ui::Widget* s, ui::TouchEventType t) { onOK(s, t); }, "shop", file);
    }

    coinTTF = ScreenLayout::addDiamondCounter(*this, app->width(), app->height(), coinCount);
    infoListView();

    // Has to follow infoListView, which fills arr_goods. The stored choice counts from 1, and one
    // outside the list, such as 0 or 30, leaves every marker hidden.
    int selected = prefs.getInteger("itemSelect", 1);
    if (selected >= 1 && selected <= static_cast<int>(arr_goods.size()) &&
        arr_goods[selected - 1]->selectItem)
        arr_goods[selected - 1]->selectItem->setVisible(true);
}

void ShopLayer::hideSelect() {
    for (auto& g : arr_goods)
        if (g->selectItem) g->selectItem->setVisible(false);
}

std::shared_ptr<Goods> ShopLayer::infoGoods(int n) {
    DataMgr data;
    const nlohmann::json* record = data.record(DataMgr::BALL, n);
    if (!record) return nullptr;
    auto goods = std::make_shared<Goods>();
    const auto colour = DataMgr::colourField(*record);
    const auto price = DataMgr::intField(*record, "Price", 0);
    if (colour) goods->color = *colour;
    goods->Id = DataMgr::intField(*record, "ID", 1).value_or(n);
    // An unreadable price turns into 0, which would make the colour free; `readable` below is what
    // keeps it from being sold.
    goods->price = price.value_or(0);
    // The stored flag means locked, not owned, and defaults to true, so a colour that was never
    // bought starts locked.
    goods->isLock = app->context().prefs.getBool("goods" + std::to_string(n), true);
    // Colour 1 is owned from the start: its price is never charged, so it may be unreadable.
    goods->readable = colour && (price || goods->Id == 1);
    return goods;
}

void ShopLayer::infoListView() {
    const ListGeometry g = geometryFor(ScreenLayout::variant(app->height()));
    lvGoods = ui::ListView::create();
    lvGoods->setContentSize(g.view.size);
    lvGoods->setAnchorPoint({0, 0});
    lvGoods->setPosition(g.view.origin);
    lvGoods->addEventListener([this](const std::string& name) { touchListener(name); });
    addChild(lvGoods);
    for (int row = 1; row <= kRows; ++row) {
        auto item = ui::Panel::create();
        auto content = engine::Node::create();
        item->addChild(content);
        // Records are numbered row by row: row 3, column 2 asks for record 3 * 2 + 2 = 8. The
        // content node sits at the middle of the panel, so y = 0 in a cell is the row's centre
        // line.
        for (int c = 1; c <= kColumns; ++c)
            buildCell(*content, kColumns * (row - 1) + c, g.interval1 * c - g.interval2);
        item->setContentSize({g.view.size.width, g.rowHeight});
        content->setPosition(g.view.size.width / 2, g.rowHeight / 2);
        lvGoods->pushBackCustomItem(item);
    }
    lvGoods->doLayout();
}

// Stacks one cell: Goods with its marker at z-order 1, the ball at 2, the shine at 3, and the
// button below or above them depending on the lock. A missing record leaves a gap in the row and
// adds nothing to arr_goods or cells_.
void ShopLayer::buildCell(engine::Node& content, int n, float x) {
    auto goods = infoGoods(n);
    if (!goods) {
        engine::Log::error("shop: the Ball table has no record " + std::to_string(n));
        return;
    }
    goods->setPosition(x, 0);
    content.addChild(goods, 1);
    arr_goods.push_back(goods);

    auto marker = engine::Sprite::create("Sp_QvShangDian04.png");
    marker->setVisible(false);
    goods->addChild(marker);
    goods->selectItem = marker;

    auto ball = engine::Sprite::create("Sp_QvJueSe01big.png");
    ball->setPosition(x, 0);
    ball->setColor(goods->color);
    content.addChild(ball, 2);
    auto shine = engine::Sprite::create("Sp_QvJueSe00big.png");
    shine->setPosition(x, 0);
    content.addChild(shine, 3);

    // The order of these two tests matters: colour 1 is unlocked whatever the preferences say, but
    // if its R, G, B cannot be read, the next test locks it again.
    if (goods->Id == 1) goods->isLock = false;
    if (!goods->readable) {
        engine::Log::error(
            "shop: the Ball record " + std::to_string(n) +
            " has no readable Price or R, G, B; it stays locked and is not for sale");
        goods->isLock = true;
    }

    auto cell = std::make_shared<Cell>();
    cell->goods = goods;
    cell->locked = goods->isLock;
    cell->forSale = goods->readable;
    auto button = ui::Button::create("Sp_QvShangDian03.png");
    button->setScale9Enabled(true);
    button->setContentSize({185, 95});
    button->setPosition(x, 0);
    // Lets a touch that starts on a cell reach the list as well, so that it can scroll.
    button->setSwallowTouches(false);
    cell->button = button;
    if (cell->locked) {
        auto cover = engine::Sprite::create("Sp_QvShangDian02.png");
        const engine::Size cs = cover->contentSize();
        // The middle of the button's 185 x 95 area. The gem and the price are children of the
        // cover, so removing the cover after a purchase takes all three away.
        cover->setPosition(185.f / 2, 95.f / 2);
        button->addChild(cover, 1);
        auto gem = engine::Sprite::create("Sp_QvZuanShi02.png");
        gem->setAnchorPoint({1, 0.5f});
        gem->setPosition(cs.width - 10, cs.height / 2);
        cover->addChild(gem);
        // A locked colour that is not for sale shows the gem without a number.
        if (cell->forSale) {
            auto price = engine::Label::createWithSystemFont(std::to_string(goods->price),
                                                             "Arial-BoldMT", 40);
            price->setColor({255, 255, 255});
            price->setPosition(80, cs.height / 2);
            cover->addChild(price);
        }
        cell->cover = cover;
    }
    // A locked button, with its cover, lies over the ball and shine at 4; an owned one lies under
    // the Goods at 0.
    content.addChild(button, cell->locked ? 4 : 0);
    // The cell owns its button, so a listener owning the cell would form a cycle that is never
    // freed. cells_ keeps the cell alive for the weak pointer.
    std::weak_ptr<Cell> weak = cell;
    button->addClickEventListener([this, weak](ui::Widget*) {
        if (auto c = weak.lock()) onCell(*c);
    });
    cells_.push_back(cell);
}

void ShopLayer::onCell(Cell& cell) {
    engine::Preferences& prefs = app->context().prefs;
    if (!cell.locked) {
        app->playEffect("xuanze01.mp3");
        select(cell);
        return;
    }
    // A price equal to the coins still buys: 50 coins and a price of 50 leave 0. This test also
    // keeps coinCount from going negative below.
    if (!cell.forSale || coinCount < cell.goods->price) {
        app->playEffect("buzu01.mp3");
        return;
    }
    app->playEffect("goumai01.mp3");
    if (cell.cover) cell.cover->removeFromParent();
    cell.cover.reset();
    // Puts the button behind the ball, as buildCell does for colours already owned.
    cell.button->setLocalZOrder(-9);
    prefs.setBool("goods" + std::to_string(cell.goods->Id), false);
    cell.locked = false;
    cell.goods->isLock = false;
    coinCount -= cell.goods->price;
    // Must be stored before rushCoin, which reads the count back from the preferences; the other
    // way round the title would show the old amount.
    prefs.setInteger("coinCount", coinCount);
    if (auto* title = dynamic_cast<TitleLayer*>(parent())) title->rushCoin();
    coinTTF->setString(std::to_string(coinCount));
    select(cell);
}

void ShopLayer::select(Cell& cell) {
    // Set before changeBallColor runs, so code reached from there sees the new choice. Outside a
    // title in a play scene the casts give null and the recolouring is skipped.
    app->_ballNum = cell.goods->Id;
    if (engine::Node* title = parent())
        if (auto* scene = dynamic_cast<MainScene*>(title->parent())) scene->changeBallColor();
    // Hiding every marker first leaves just the new one visible, with no need to remember the old
    // choice.
    hideSelect();
    if (cell.goods->selectItem) cell.goods->selectItem->setVisible(true);
    app->context().prefs.setInteger("itemSelect", cell.goods->Id);
}

void ShopLayer::touchListener(const std::string& eventName) {
    if (eventName == "clicked" || eventName == "moved" || eventName == "ended") return;
    engine::Log::plain("event name:" + eventName);
}

void ShopLayer::onOK(ui::Widget* sender, ui::TouchEventType type) {
    if (type != ui::TouchEventType::Began || !sender) return;
    app->playEffect("anniu01.mp3");
    if (sender->tag() == kBackTag)
        if (engine::Node* title = parent())
            title->runAction(engine::MoveBy::create(0.3, {-app->width(), -app->height()}));
}

void ShopLayer::describe(nlohmann::json& out) const {
    out["state"] = {{"coinCount", coinCount}};
}
