import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { CLICK_SLOP, PointerGestures, wheelFactor } from '../src/pointer.js';

// Gestures that note every handler called, with its values.
const recorder = () => {
  const calls = [];
  const note = (name) => (...values) => calls.push([name, ...values.map((v) => structuredClone(v))]);
  const names = ['hover', 'leave', 'panStart', 'pan', 'lasso', 'lassoEnd', 'click', 'end', 'zoom'];
  return { calls, gestures: new PointerGestures(Object.fromEntries(names.map((k) => [k, note(k)]))) };
};

describe('PointerGestures', () => {
  // Each case: what the pointer does (down x y shift, move x y, up x y, cancel x y, leave) and
  // the handlers called, in order.
  const cases = [
    ['hovering', [['move', 5, 6], ['leave']], [['hover', 5, 6], ['leave']]],
    ['a click is a press that hardly moves', [['down', 10, 10, false], ['move', 12, 12], ['up', 12, 12]],
      [['click', 12, 12, false], ['end']]],
    ['a drag pans by each move, from where it left the click slop',
      [['down', 10, 10, false], ['move', 10 + CLICK_SLOP, 10], ['move', 20, 13], ['up', 20, 13]],
      [['panStart', 14, 10], ['pan', 4, 0], ['pan', 6, 3], ['end']]],
    ['a shift click picks', [['down', 1, 2, true], ['up', 1, 2]], [['click', 1, 2, true], ['end']]],
    ['a shift drag draws a lasso that its release closes',
      [['down', 0, 0, true], ['move', 10, 0], ['move', 10, 10], ['up', 10, 10]],
      [['lasso', [[0, 0], [10, 0]]], ['lasso', [[0, 0], [10, 0], [10, 10]]],
        ['lassoEnd', [[0, 0], [10, 0], [10, 10]]], ['end']]],
    ['a cancelled press makes neither click nor lasso',
      [['down', 0, 0, true], ['move', 10, 0], ['cancel', 10, 0], ['down', 3, 3, false], ['cancel', 3, 3]],
      [['lasso', [[0, 0], [10, 0]]], ['end'], ['end']]],
    ['leaving during a drag is no leave, and the drag goes on',
      [['down', 0, 0, false], ['leave'], ['move', 9, 0], ['up', 9, 0]],
      [['panStart', 9, 0], ['pan', 9, 0], ['end']]],
    ['only the main button presses', [['down', 0, 0, false, 2], ['move', 9, 0], ['up', 9, 0]],
      [['hover', 9, 0]]],
  ];
  for (const [name, actions, expected] of cases) {
    test(name, () => {
      const { calls, gestures } = recorder();
      for (const [action, ...values] of actions) {
        if (action === 'up') gestures.end(...values, true);
        else if (action === 'cancel') gestures.end(...values, false);
        else gestures[action](...values);
      }
      assert.deepEqual(calls, expected);
      assert.equal(gestures.dragging, false);
    });
  }

  test('the wheel zooms at the pointer, in pixels or lines, a turn bounded', () => {
    const { calls, gestures } = recorder();
    gestures.wheel(3, 4, -100, 0);
    assert.deepEqual(calls, [['zoom', 3, 4, Math.exp(0.25)]]);
    assert.equal(wheelFactor(3, 1), Math.exp(-99 * 0.0025));
    assert.equal(wheelFactor(1e6, 0), wheelFactor(400, 0));
    assert.equal(wheelFactor(-1e6, 1), wheelFactor(-400, 0));
  });
});
