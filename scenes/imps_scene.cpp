/*
 * Plays the meeting with the imps: a long dialogue and a menu, then a chase with a second dialogue
 * and menu, then a thimble game settled by one key. ImpsScene passes control to Chase, and Chase
 * to Thimbles, by returning their outcome, so the story never comes back to an earlier menu. The
 * ways out are NoWayHome from the first menu, OfferRestart after a refusal or a loss, and HandOver
 * to KulichkiScene or SonsRiddle from the thimbles.
 */
#include "scenes/no_way_home.h"
#include "scenes/scenes.h"

namespace kvarbunya {
namespace {

// The scene's passages after the chase menu, defined below in the order of the story.
SceneOutcome Chase(Toolkit& t);
SceneOutcome Thimbles(Toolkit& t);

}  // namespace

// Each remark is a ShowLines of its own followed by a Pause, so the player steps through the
// haggling one line at a time; remarks joined in one call would lose that wait between them.
SceneOutcome ImpsScene(Toolkit& t) {
  t.ShowLines({
      "Вася вышел в огромный зал, где вовсю скакали черти и летали комары."_line,
  });
  t.Pause();
  t.ShowLines({
      "Вдруг к нему подбежали чертенята и принялись клянчить:"_line,
  });
  t.Pause();
  t.ShowLines({
      "- Дядь, дай копеечку!"_line,
  });
  t.Pause();
  t.ShowLines({
      "- Нету у меня копеечки, - сказал Вася."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Ну тогда дай две копеечки!"_line,
  });
  t.Pause();
  t.ShowLines({
      "- И двух копеечек у меня нету, - ответил Вася."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Жадина ты, дяденька. Ну дай три копеечки!"_line,
  });
  t.Pause();
  t.ShowLines({
      "- Нету у меня трех копеечек, - вздохнул Вася."_line,
  });
  t.Pause();
  // The block with the menu has no Pause after it: ReadChoice below does the waiting, and a Pause
  // between them would demand a step before the answer.
  t.ShowLines({
      "На трех рублях Вася заметил, что чертенят вокруг поубавилось."_line,
      "На десяти рублях двадцати трех копейках остался всего один чертенок."_line,
      "Когда же Вася наконец рассвирепел и полез за Кварбуней, чтобы показать чертенку, чем богат,"_line,
      "оказалось, что его самого обчистили до нитки. Увидев, что Вася всё понял, паршивец дал деру."_line,
      "1. Бежать за чертенком"_line,
      "2. Плюнуть на все и пойти домой"_line,
  });
  // The dialogue stays outside the loop, so a wrong key such as 3 costs a NoSuchOption and another
  // read, not a replay of the conversation.
  for (;;) {
    switch (t.ReadChoice()) {
      case '1': return Chase(t);
      // The outcome is passed on untouched, so what follows this choice is decided entirely in
      // NoWayHome.
      case '2': return NoWayHome(t);
      default: t.NoSuchOption();
    }
  }
}

namespace {

// Entered only by key 1 of the first menu, and built the same way: paced remarks, then a block
// with the options, then the read loop. Keys 1, 1 therefore lead from the imps' hall to the
// thimbles.
SceneOutcome Chase(Toolkit& t) {
  t.ShowLines({
      "Вася настиг чертенка в последний миг: тот едва не юркнул в потайной лаз, который уже закрывался."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Говори, куда вы дели мои вещи!"_line,
  });
  t.Pause();
  t.ShowLines({
      "Чертенок принялся оправдываться, сюсюкая, как младенец: «Дяденька, я нисего не тлогал, я нисего"_line,
      "не понимаю!» Но после показательного пинка сознался:"_line,
  });
  t.Pause();
  t.ShowLines({
      "- Тут недалеко спрятали, - пробасил он. - Пойдемте, покажу."_line,
  });
  t.Pause();
  t.ShowLines({
      "Вася церемониться не стал: взял чертенка за шкирку и велел показывать дорогу."_line,
      "Вскоре они вышли к взрослому черту."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Отпусти моего сына, человек."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Вещи верни, - ответил Вася."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Значит, так: ты отпускаешь моего сына, а я..."_line,
  });
  t.Pause();
  t.ShowLines({
      "- ...отдаешь мне мои вещи, - закончил за него Вася."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Нет. Дам тебе один шанс отыграться. Вот три наперстка: в один из них я прячу шарик."_line,
      "Уследишь, в каком он окажется, - получишь свои вещи обратно."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Никаких шариков. Отдавай по-хорошему, а то накостыляю обоим."_line,
  });
  t.Pause();
  t.ShowLines({
      "Тут чертенок вывернулся у Васи из рук и удрал."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Выбора-то у тебя нет, - ухмыльнулся черт. - Я ставлю твою вещь, а ты ставишь себя."_line,
      "Идет?"_line,
      "1. Да"_line,
      "2. Нет"_line,
  });
  for (;;) {
    switch (t.ReadChoice()) {
      // Prints nothing before the call, because Thimbles opens with the hero's consent; the
      // refusal below has to tell its own ending.
      case '1': return Thimbles(t);
      case '2':
        t.ShowLines({
            "Вася остался жить у чертей навечно и ел черт знает что, потому что кормили его черти. А когда"_line,
            "откормили, то съели. Конец игры."_line,
        });
        return t.OfferRestart();
      default: t.NoSuchOption();
    }
  }
}

// The question is answered by the first key: there is no retry and no unlisted key here.
SceneOutcome Thimbles(Toolkit& t) {
  t.ShowLines({
      "Делать нечего: наш герой согласился."_line,
  });
  t.Pause();
  t.ShowLines({
      "Даны три пронумерованных наперстка: 1, 1 и 1. Введите номер наперстка, в котором находится шарик."_line,
      "Чтобы сдаться, введите 0."_line,
  });
  // Every branch returns, default included, so nothing follows the switch. The thimbles are all
  // numbered 1, which leaves 2 and 3 to default: key 2 shows the line about the missing number,
  // then the penalty, then the restart offer.
  switch (t.ReadChoice()) {
    case '1':
      t.ShowLines({
          "Вы ответили верно. Вася свободен!"_line,
      });
      t.Pause();
      t.ShowLines({
          "Так Вася вернул себе артефакт и добрался до Черта на Куличках, правда, уже без хлеба: где его"_line,
          "потерял, Вася так и не вспомнил."_line,
      });
      t.Pause();
      return SceneOutcome::HandOver(SceneId::KulichkiScene);
    // Giving up shows no text and makes no pause here, unlike the other two results.
    case '0': return SceneOutcome::HandOver(SceneId::SonsRiddle);
    // Takes whatever is neither 1 nor 0, so a further accepted number would need a case of its own
    // or it would count as a defeat.
    default:
      t.ShowLines({
          "Напёрстка с таким номером не было, и чертяка засчитал вам техническое поражение."_line,
      });
      t.Pause();
      t.ShowLines({
          "По вашей вине Вася попал в рабство, отбыл свой срок, устроился на местную работу, выбился в"_line,
          "начальники и занял место самого Черта. Короче, потрудился на славу. Молодец."_line,
      });
      return t.OfferRestart();
  }
}

}  // namespace
}  // namespace kvarbunya
