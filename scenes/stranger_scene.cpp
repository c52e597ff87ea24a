/*
 * Plays the meeting with the stranger, from the dream to the errand that sends Vasya on.
 * StrangerScene prints the opening and reads the main menu; AskTheWay adds a second menu, from
 * which the bread gift or the staring contest can follow. Two roads lead onward to DarknessScene:
 * accepting the deal after giving the bread away, and going through the staring contest. They
 * differ in what they leave behind, since the gift clears HasBread and the contest does not touch
 * it. The other endings return OfferRestart.
 */
#include "scenes/scenes.h"

namespace kvarbunya {
namespace {

// The staring contest is reached from two menus, and the two roads do not punctuate
// the stranger's words quite alike.
enum class ContestRoad { kFromMainMenu, kFromWayMenu };

// The scene's passages after the main menu, defined below in the order of the story.
SceneOutcome Flight(Toolkit& t);
// Names in this namespace are local to the file. The monster scene has a Flight with the same
// signature, and without the unnamed namespace the two would collide at link time.
SceneOutcome AskTheWay(Toolkit& t);
SceneOutcome BreadGift(Toolkit& t);
SceneOutcome StaringContest(Toolkit& t, ContestRoad road);

}  // namespace

SceneOutcome StrangerScene(Toolkit& t) {
  t.ShowLines({
      "Именно этот вопрос и задали нашему герою на знаменитой телевикторине. Но ведущий верного ответа"_line,
      "не засчитал, а вместо этого пустился прыгать и скакать, выкрикивая что-то несусветное и тыча"_line,
      "ему в глаза чем-то синим и вонючим. Наш герой заорал и проснулся."_line,
  });
  t.Pause();
  t.ShowLines({
      "День начинался странно. Пытаясь выкинуть ведущего из головы, наш герой (назовем его Васей - вы"_line,
      "ведь не против? Вот и славно) шел из магазина домой, нагруженный пятью булками хлеба."_line,
      "Вдруг из-под земли вылез мужичок и уставился на него в упор."_line,
      "«Интригующе», - подумал Вася."_line,
  });
  t.Pause();
  t.ShowLines({
      "Напоминаю: компьютерная игра в издевательство над клавиатурой продолжается."_line,
      "Что же делать Васе?"_line,
      "1. Убежать"_line,
      "2. Яростно защищаться от незнакомца пятью булками свежего черного хлеба высшего сорта весом по"_line,
      "0,8 кг булка"_line,
      "3. Пойти дальше"_line,
      "4. Спросить у незнакомца дорогу"_line,
      "5. Поиграть с ним в гляделки"_line,
  });
  // The two choices that lose at once are told in place; the others go to passages, two of which
  // the way menu uses as well.
  for (;;) {
    switch (t.ReadChoice()) {
      case '1': return Flight(t);
      case '2':
        t.ShowLines({
            "Вы забили незнакомца насмерть, и вас посадили в тюрьму. И ведь самообороной тут даже не пахло!"_line,
            "Какой же вы кровожадный! А страдает, как всегда, бедный Вася."_line,
        });
        return t.OfferRestart();
      case '3':
        t.ShowLines({
            "Стоило Васе сделать шаг, как незнакомец набросился на него и разорвал на куски. На мелкие куски."_line,
            "Вот и сходил за хлебушком."_line,
        });
        return t.OfferRestart();
      case '4': return AskTheWay(t);
      // Tells the contest which menu led to it, which changes the punctuation of two lines but not
      // the story.
      case '5': return StaringContest(t, ContestRoad::kFromMainMenu);
      default: t.NoSuchOption();
    }
  }
}

namespace {

// Reached from the main menu and from the way menu alike.
SceneOutcome Flight(Toolkit& t) {
  t.ShowLines({
      "Вася обратился в бегство, и на этом все приключения закончились. Можете закрывать программу."_line,
  });
  return t.OfferRestart();
}

SceneOutcome AskTheWay(Toolkit& t) {
  t.ShowLines({
      "«Проваливай отсюда...» - буркнул незнакомец."_line,
  });
  t.Pause();
  t.ShowLines({
      "Что делать дальше?"_line,
      "1. Идти."_line,
      "2. Играть в гляделки."_line,
      "3. Накормить хлебушком бедного мужичка."_line,
  });
  for (;;) {
    switch (t.ReadChoice()) {
      // Walking on is told as running away: this choice shares Flight with the first choice of the
      // main menu.
      case '1': return Flight(t);
      case '2': return StaringContest(t, ContestRoad::kFromWayMenu);
      case '3': return BreadGift(t);
      default: t.NoSuchOption();
    }
  }
}

// Reached by 4 in the main menu and then 3 in the way menu. The flag cleared here matters well
// beyond this scene: with HasBread false, MonsterScene shows two choices instead of four.
SceneOutcome BreadGift(Toolkit& t) {
  // The bread is gone the moment it is offered, whatever the deal comes to.
  t.HasBread = false;
  t.ShowLines({
      "Умяв все пять булок, незнакомец сказал:"_line,
  });
  t.Pause();
  t.ShowLines({
      "- Интересный вы человек. За это я дарю вам свою Кварбуню."_line,
  });
  t.Pause();
  t.ShowLines({
      "С этими словами он вытащил из кармана длинную синюю конечность и вручил ее Васе."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Сходите-ка к Черту на Кулички и заберите у него вторую такую же: на трехногой лошади далеко"_line,
      "не уедешь. Принесете мне обе - заплачу щедро."_line,
      "Договорились?"_line,
      "1. Да."_line,
      "2. Нет."_line,
  });
  for (;;) {
    switch (t.ReadChoice()) {
      // Both answers come after the bread is gone, so accepting hands DarknessScene a false
      // HasBread.
      case '1': return SceneOutcome::HandOver(SceneId::DarknessScene);
      case '2':
        t.ShowLines({
            "Ну, нет так нет."_line,
        });
        return t.OfferRestart();
      default: t.NoSuchOption();
    }
  }
}

SceneOutcome StaringContest(Toolkit& t, ContestRoad road) {
  // The texts chosen by this flag differ by one space each and have to stay different. From the
  // main menu the first one lacks the space after its comma; from the way menu the second one
  // lacks the space after its dash.
  const bool from_way_menu = road == ContestRoad::kFromWayMenu;
  t.ShowLines({
      "Вася давно слыл чемпионом города по гляделкам: он мог часами смотреть врагу в глаза, потому что"_line,
      "умел спать с открытыми глазами. Последнего соперника он одолел еще в десятом классе и с тех пор"_line,
      "тосковал без достойных противников. Но и незнакомец оказался не лыком шит."_line,
  });
  t.Pause();
  t.ShowLines({
      "Лишь когда в полночь Большой Колокол разбудил весь город, незнакомец моргнул и сказал:"_line,
  });
  t.Pause();
  t.ShowLines({
      from_way_menu ? "- Ну что ж, вы мне подходите."_line : "- Ну что ж,вы мне подходите."_line,
  });
  t.Pause();
  t.ShowLines({
      "Не отрывая глаз от Васиных, незнакомец вытащил из кармана длинную синюю конечность и продолжил:"_line,
  });
  t.Pause();
  // Four lines are shown on both roads; the first alone depends on the road.
  t.ShowLines({
      from_way_menu
          ? "-Вижу, взгляд у вас могучий - он и будет вашим оружием. А поможет вам вот это: Кварбуня."_line
          : "- Вижу, взгляд у вас могучий - он и будет вашим оружием. А поможет вам вот это: Кварбуня."_line,
      "Я хочу, чтобы вы пошли к Черту на Кулички и победили его. Вы ведь играли в Doom? По глазам видно,"_line,
      "что играли. Так вот, я отдаю вам эту конечность, а вы ступайте к Черту и любой ценой добудьте у него"_line,
      "вторую такую же, а то конь у меня уже прихрамывает."_line,
  });
  t.Pause();
  // Nothing in the contest changes HasBread, so the value it had on entry goes on to
  // DarknessScene.
  return SceneOutcome::HandOver(SceneId::DarknessScene);
}

}  // namespace
}  // namespace kvarbunya
