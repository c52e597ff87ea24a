/*
 * Plays the closing scene: a dialogue with a voice, then a menu of wishes whose three keys open
 * onto four endings. The fourth comes from t.HasBread, which splits the wish for a girl in two;
 * the same flag changes a line in the riches ending. Each ending finishes by returning TheEnd with
 * its last lines, so no passage here hands over to another scene. Two helpers hold the exchanges
 * that occur on two roads.
 */
#include "scenes/scenes.h"

namespace kvarbunya {
namespace {

// The scene's passages after the menu, defined below in the order of the story.
SceneOutcome Riches(Toolkit& t);
SceneOutcome KatyaWithBread(Toolkit& t);
SceneOutcome KatyaWithoutBread(Toolkit& t);
SceneOutcome Nothing(Toolkit& t);

}  // namespace

SceneOutcome KulichkiScene(Toolkit& t) {
  t.ShowLines({
      "На Куличках было пусто. Подозрительно пусто."_line,
  });
  t.Pause();
  t.ShowLines({
      "- ЗАЧЕМ ТЫ ЯВИЛСЯ СЮДА, СМЕРТНЫЙ?! - прогремел голос."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Я ищу Черта на Куличках, - ответил Вася."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Ой, так это же я, - смутился голос."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Мне нужна Кварбуня, - сказал Вася."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Зачем?"_line,
  });
  t.Pause();
  t.ShowLines({
      "- Одна у меня уже есть, а нужно две. И еще я домой хочу, - объяснил Вася."_line,
  });
  t.Pause();
  // The first wish is too long for one line and runs on into an unnumbered one, so these five
  // lines hold a question and three options. The digits in the text must match the case labels
  // below.
  t.ShowLines({
      "- А еще что ты хочешь?"_line,
      "1. Миллион евро в мелких купюрах наличными, пять миллиардов на счет в швейцарском банке, дом на"_line,
      "Мальдивах и вертолет."_line,
      "2. Девушку красивую и умную."_line,
      "3. Ни черта мне от тебя, Черт, не надо."_line,
  });
  for (;;) {
    switch (t.ReadChoice()) {
      // Riches needs no split here, since it looks at the bread itself for a single line.
      case '1': return Riches(t);
      // The two meetings differ in text and in result, so the flag is tested before entering and
      // neither function tests it again.
      case '2': return t.HasBread ? KatyaWithBread(t) : KatyaWithoutBread(t);
      case '3': return Nothing(t);
      default: t.NoSuchOption();
    }
  }
}

namespace {

// Both meetings with Katya introduce her alike.
void AskHerName(Toolkit& t) {
  t.ShowLines({
      "- Как вас зовут? - выдавил из себя Вася."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Катя."_line,
  });
  // Closes the helper with a wait, so both callers go straight on to their next lines; another
  // Pause after the call would make the player step twice.
  t.Pause();
}

// How the stranger greets the two left limbs, on both roads that bring them to him.
void StrangersOutburst(Toolkit& t) {
  // Completes a sentence: both callers have just shown a line ending in "завопил:" and paused.
  // Called without such a line, the remark would have no speaker.
  t.ShowLines({
      "- Да на кой мне две левые?! Мне правая была нужна!"_line,
  });
  t.Pause();
}

SceneOutcome Riches(Toolkit& t) {
  t.ShowLines({
      "Вася моргнул - и был уже дома, только дом его теперь стоял на Мальдивах."_line,
      "На пороге его поджидал незнакомец."_line,
      "Вася молча сунул ему Кварбуни и откланялся, пропустив мимо ушей вопли о том, что обе левые."_line,
  });
  t.Pause();
  // The conditional replaces one line and leaves the count alone: with or without bread, TheEnd
  // gets two lines, the last being THE END.
  return t.TheEnd({
      t.HasBread
          ? "А свой черный хлеб, по 0,8 кг булка, Вася оставил себе на память."_line
          : "Прожил Вася долго, но на Мальдивах ему страшно не хватало родного черного хлеба, по 0,8 кг булка."_line,
      "THE END"_line,
  });
}

// Relies on HasBread being true on entry: the text puts the loaves in Vasya's hands and has Katya
// eat them, and being fed she stays to stop the stranger's knife.
SceneOutcome KatyaWithBread(Toolkit& t) {
  t.ShowLines({
      "Рядом с Васей материализовалась девушка невиданной красоты, и тут до него дошло, что он стоит"_line,
      "перед ней чумазый, с хлебом и какой-то синей Кварбуней в руках, а впечатление-то произвести"_line,
      "как-то надо."_line,
  });
  t.Pause();
  AskHerName(t);
  t.ShowLines({
      "- А вы есть не хотите? - спросил наш незадачливый герой."_line,
  });
  t.Pause();
  t.ShowLines({
      "- Хочу, - сказала Катя и в один присест съела весь хлеб, который Вася так долго таскал с собой."_line,
  });
  t.Pause();
  t.ShowLines({
      "В тот же миг они перенеслись к Васе домой, и рядом как из-под земли вырос незнакомец. Вася вручил ему"_line,
      "обе Кварбуни, а тот отшвырнул их в сторону и завопил:"_line,
  });
  t.Pause();
  StrangersOutburst(t);
  t.ShowLines({
      "Незнакомец выхватил нож и хотел было зарезать Васю, но Катя ловко взяла его на болевой."_line,
  });
  t.Pause();
  // The moral goes to TheEnd, not to ShowLines, because these lines belong to the ending and its
  // outcome is what the scene returns.
  return t.TheEnd({
      "Мораль: люди, изучайте приемы самообороны!"_line,
      "Да, кстати: поздравляю! Вы прошли этот квест!"_line,
      "THE END"_line,
  });
}

// The same meeting with HasBread false. It shares the introduction through AskHerName, then turns
// the other way: with nothing to offer, Vasya is eaten himself, and the stranger never appears.
SceneOutcome KatyaWithoutBread(Toolkit& t) {
  t.ShowLines({
      "Рядом с Васей материализовалась девушка невиданной красоты, и тут до него дошло, что он стоит"_line,
      "перед ней чумазый, с одной только синей Кварбуней в руках, а впечатление произвести как-то надо."_line,
  });
  t.Pause();
  AskHerName(t);
  t.ShowLines({
      "Что говорить дальше, Вася не знал и только смотрел на нее, пока она не выпалила:"_line,
  });
  t.Pause();
  t.ShowLines({
      "- А у вас поесть ничего не найдется? Я такая голодная!"_line,
  });
  t.Pause();
  t.ShowLines({
      "Вася честно признался, что не найдется, и девушка съела Васю."_line,
      "Эх, были бы при нем верные пять булок хлеба!"_line,
  });
  t.Pause();
  return t.TheEnd({
      "Мораль: при знакомстве всё пригодится."_line,
      "THE END"_line,
  });
}

// Does not look at the bread, so it ends alike either way. It takes the stranger's outburst from
// the shared helper, but with no Katya to step in, the closing lines follow directly.
SceneOutcome Nothing(Toolkit& t) {
  t.ShowLines({
      "Вася вернулся домой с двумя Кварбунями в руках. Там его встретил незнакомец. Вася отдал ему"_line,
      "обе, а тот отшвырнул их в сторону и завопил:"_line,
  });
  t.Pause();
  StrangersOutburst(t);
  return t.TheEnd({
      "И зарезал Васю. Вот такая игра. Вообще-то вы выиграли: Вася ведь добрался до дома."_line,
      "Просто концовка вышла не самая лучшая."_line,
      "THE END"_line,
  });
}

}  // namespace
}  // namespace kvarbunya
