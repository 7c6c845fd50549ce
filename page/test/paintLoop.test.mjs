import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { PaintLoop } from '../src/paintLoop.js';

// A loop whose frames come when the test says, noting what each painted.
const manual = () => {
  const waiting = [];
  const painted = [];
  const loop = new PaintLoop((changed) => painted.push(changed), (callback) => waiting.push(callback));
  const nextFrame = () => waiting.splice(0).forEach((callback) => callback());
  return { loop, painted, waiting, nextFrame };
};

describe('PaintLoop', () => {
  test('the first frame paints both layers', () => {
    const { loop, painted } = manual();
    loop.frame();
    assert.deepEqual(painted, [{ gl: true, labels: true }]);
  });

  test('asks within a frame make one frame, of every layer any of them named', () => {
    const { loop, painted, waiting, nextFrame } = manual();
    loop.frame();
    loop.invalidate(false);
    loop.invalidate(false, true);
    assert.equal(waiting.length, 1);
    nextFrame();
    loop.invalidate(true, false);
    loop.invalidate(false, false);
    nextFrame();
    nextFrame();
    assert.deepEqual(painted.slice(1), [{ gl: false, labels: true }, { gl: true, labels: false }]);
  });

  test('a painter that asks again, as a layer drawn a part a frame does, gets the next frame', () => {
    let parts = 3;
    const waiting = [];
    const painted = [];
    const loop = new PaintLoop((changed) => {
      painted.push(changed);
      parts -= 1;
      if (parts > 0) loop.invalidate(true, false);
    }, (callback) => waiting.push(callback));
    loop.frame();
    while (waiting.length) waiting.shift()();
    assert.deepEqual(painted, [{ gl: true, labels: true }, { gl: true, labels: false }, { gl: true, labels: false }]);
  });
});
