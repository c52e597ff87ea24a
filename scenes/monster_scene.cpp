/*
 * Plays Vasya's meeting with the monster as a small tree of menus, one function to a passage. A
 * passage returns the outcome of the one it leads to, so a result made deep in the tree reaches
 * the play loop unchanged. The passages share HasBread: it decides which options are open at the
 * start and whether the talk can be survived, and feeding the monster clears it. A branch ends by
 * handing over to KulichkiScene or DevilHallScene, or with the restart prompt.
 */
#include "scenes/scenes.h"

namespace kvarbunya {
namespace {

// The scene's passages after the main menu, defined below in the order of the story.
SceneOutcome Talk(Toolkit& t);
SceneOutcome MonsterFed(Toolkit& t);
SceneOutcome Flight(Toolkit& t);
SceneOutcome StaringContest(Toolkit& t);

}  // namespace

SceneOutcome MonsterScene(Toolkit& t) {
  t.ShowLines({
      "Вася пошел на рык и вскоре разглядел в темноте чудище: большое, мохнатое и, похоже, голодное."_line,
      "1. Поговорить"_line,
      "2. Убежать"_line,
  });
  // The flag is tested here for printing and again in the switch for the keys. The two must agree,
  // or a hidden option could still be taken by its number.
  if (t.HasBread) {
    t.ShowLines({
        "3. Поиграть в гляделки"_line,
        "4. Накормить"_line,
    });
  }
  for (;;) {
    switch (t.ReadChoice()) {
      case '1': return Talk(t);
      case '2': return Flight(t);
      case '3':
        if (t.HasBread) return StaringContest(t);
        // Without the bread, 3 gets the same answer as an unlisted key. The break leaves only the
        // switch, so the loop reads another key without printing the menu again.
        t.NoSuchOption();
        break;
      case '4':
        if (t.HasBread) return MonsterFed(t);
        t.NoSuchOption();
        break;
      default: t.NoSuchOption();
    }
  }
}

namespace {

SceneOutcome Talk(Toolkit& t) {
  t.ShowLines({
      "- Ты кто? - вежливо поинтересовался Вася."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Чудище я, - с достоинством ответило чудище."_line,
  });
  t.Pause();
  t.ShowLines({
      "- А имя у тебя есть? - не унимался Вася."_line,
  });
  t.Pause();
  t.ShowLines({
      "- А на что мне имя? Все, кто меня видит, орут: «Чудище!» - и разбегаются. А я их ем."_line,
      "Давай-ка я и тебя съем, а то больно ты разговорчивый."_line,
  });
  // Without the bread there is nothing to bargain with, so the talk ends here. The menu below can
  // therefore offer the bread, and call MonsterFed, without testing the flag again.
  if (!t.HasBread) {
    t.ShowLines({
        "Возразить Вася не успел: чудище его съело. Вот и поговорили."_line,
    });
    return t.OfferRestart();
  }
  t.ShowLines({
      "1. Предложить хлебушек"_line,
      "2. Убежать, пока не поздно"_line,
      "3. Гордо подчиниться воле, надеясь застрять в горле у чудища"_line,
  });
  for (;;) {
    switch (t.ReadChoice()) {
      case '1': return MonsterFed(t);
      case '2': return Flight(t);
      case '3':
        t.ShowLines({
            "Маневр не удался: горло у чудища оказалось гладким, как каток, - не зацепишься. Прощай, Вася."_line,
        });
        return t.OfferRestart();
      default: t.NoSuchOption();
    }
  }
}

// Reached by offering the bread in the talk and by feeding the monster at once.
SceneOutcome MonsterFed(Toolkit& t) {
  // Cleared before the menu, so the bread is gone whichever option follows. KulichkiScene starts
  // without it, while a restart gets it back from PlayLoop.
  t.HasBread = false;
  t.ShowLines({
      "Чудище слопало все пять булок, запило их водой из пруда, что был тут же под боком, и сказало:"_line,
      "- За это я покажу тебе дорогу на Кулички. Короче, на пятый уровень. Пойдешь?"_line,
      "1. Идти на пятый уровень"_line,
      "2. Не быть"_line,
  });
  for (;;) {
    switch (t.ReadChoice()) {
      case '1': return SceneOutcome::HandOver(SceneId::KulichkiScene);
      case '2':
        t.ShowLines({
            "- Ну, не хочешь - как хочешь, - зевнуло чудище и улеглось спать."_line,
        });
        t.Pause();
        t.ShowLines({
            "Ну и зачем вы так? Бедному Васе и без того несладко, а вы ему жизнь еще больше усложняете."_line,
            "Игра проиграна. Возвращайтесь и на этот раз выбирайте головой, а не клавиатурой."_line,
        });
        return t.OfferRestart();
      default: t.NoSuchOption();
    }
  }
}

// Reached from the main menu and from the talk; both print the same.
SceneOutcome Flight(Toolkit& t) {
  t.ShowLines({
      "Чудище в два прыжка догнало Васю, разорвало на куски и съело самый большой."_line,
      "Мораль: не бегайте от чудищ - они всё равно быстрее."_line,
  });
  return t.OfferRestart();
}

// Leaves HasBread as it is, so a player who wins the contest enters DevilHallScene with the bread
// still in hand.
SceneOutcome StaringContest(Toolkit& t) {
  t.ShowLines({
      "Через час чудище не выдержало, заморгало и убежало. Путь свободен. Куда теперь?"_line,
      "1. Идти дальше"_line,
      "2. Вернуться назад и поискать другой путь"_line,
  });
  for (;;) {
    switch (t.ReadChoice()) {
      case '1':
        t.ShowLines({
            "Вася вышел в большой зал, где скакали черти и летали комары."_line,
        });
        return SceneOutcome::HandOver(SceneId::DevilHallScene);
      case '2':
        t.ShowLines({
            "Другого пути Вася не нашел, так что придется вам перезапустить игру и вернуться назад по-настоящему."_line,
        });
        return t.OfferRestart();
      default: t.NoSuchOption();
    }
  }
}

}  // namespace
}  // namespace kvarbunya
