import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Camera } from '../src/camera.js';

const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) < 1e-9 * Math.max(1, Math.abs(expected)),
  `${what}: ${actual} is not ${expected}`);

const fitted = () => {
  const camera = new Camera({ minX: 0, minY: 0, maxX: 1000, maxY: 500 });
  camera.resize(800, 600);
  camera.fit();
  return camera;
};

describe('Camera', () => {
  test('fit shows the whole layout, centred, within the margin', () => {
    const camera = fitted();
    // 1000 points across 800 - 2 * 36 pixels.
    near(camera.k, 728 / 1000, 'scale');
    near(camera.toScreenX(500), 400, 'middle x');
    near(camera.toScreenY(250), 300, 'middle y');
    near(camera.toScreenX(0), 36, 'left edge');
  });

  test('fit keeps the whole layout below the buttons over the top of the stage', () => {
    // [layout height, stage width, stage height, how far down the buttons reach]
    for (const [tall, width, height, buttons] of [[500, 800, 600, 44], [4000, 800, 600, 44], [4000, 800, 600, 0],
      [4000, 800, 600, 120]]) {
      const camera = new Camera({ minX: 0, minY: 0, maxX: 1000, maxY: tall });
      camera.resize(width, height, buttons);
      camera.fit();
      const what = `a layout 1000 x ${tall} on ${width} x ${height} below buttons to ${buttons}`;
      const top = camera.toScreenY(0);
      const bottom = camera.toScreenY(tall);
      assert.ok(top >= Math.max(36, buttons + 16) - 1e-9 && bottom <= height - 36 + 1e-9, `${what}: ${top} to ${bottom}`);
      assert.ok(camera.toScreenX(0) >= 36 - 1e-9 && camera.toScreenX(1000) <= width - 36 + 1e-9, `${what}: across`);
      // The layout fills the room left in one direction at least.
      assert.ok(Math.abs(camera.toScreenX(1000) - camera.toScreenX(0) - (width - 72)) < 1e-9 ||
        Math.abs(bottom - top - (height - 36 - Math.max(36, buttons + 16))) < 1e-9, `${what}: fills the room`);
    }
  });

  test('a zoom keeps the layout point under the pointer where it was', () => {
    for (const [sx, sy, factor] of [[400, 300, 2], [10, 590, 1.6], [700, 20, 1 / 1.6], [0, 0, 1e6], [800, 600, 1e-6]]) {
      const camera = fitted();
      const [x, y] = camera.toWorld(sx, sy);
      camera.zoomAt(sx, sy, factor);
      near(camera.toScreenX(x), sx, `x after zooming by ${factor} at (${sx}, ${sy})`);
      near(camera.toScreenY(y), sy, `y after zooming by ${factor} at (${sx}, ${sy})`);
    }
  });

  test('zooming stops at a quarter of the fit and 400 times it', () => {
    const camera = fitted();
    camera.zoomAt(400, 300, 1e9);
    near(camera.k, camera.fitK * 400, 'in');
    camera.zoomAt(400, 300, 1e-9);
    near(camera.k, camera.fitK / 4, 'out');
    camera.centreOn(0, 0, 1e9);
    near(camera.k, camera.fitK * 400, 'centred');
  });

  test('toWorld undoes toScreen after pans and zooms', () => {
    const camera = fitted();
    camera.pan(-37, 12.5);
    camera.zoomAt(123, 456, 3.7);
    for (const [x, y] of [[0, 0], [1000, 500], [-250.5, 812.25]]) {
      const [wx, wy] = camera.toWorld(camera.toScreenX(x), camera.toScreenY(y));
      near(wx, x, 'x');
      near(wy, y, 'y');
    }
  });

  test('a resize keeps the middle of the view and the zoom', () => {
    const camera = fitted();
    camera.zoomAt(100, 100, 2);
    const [x, y] = camera.toWorld(400, 300);
    const { k } = camera;
    camera.resize(1200, 900);
    near(camera.k, k, 'scale');
    const [mx, my] = camera.toWorld(600, 450);
    near(mx, x, 'middle x');
    near(my, y, 'middle y');
  });

  test('a view not yet moved stays fitted as the stage resizes, from 0 x 0 on', () => {
    const camera = new Camera({ minX: 0, minY: 0, maxX: 1000, maxY: 500 });
    camera.resize(0, 0);
    camera.fit();
    for (const [width, height] of [[800, 600], [300, 900], [800, 600]]) {
      camera.resize(width, height);
      const fresh = new Camera(camera.bounds);
      fresh.resize(width, height);
      fresh.fit();
      for (const key of ['k', 'tx', 'ty']) near(camera[key], fresh[key], `${key} at ${width} x ${height}`);
    }
    for (const move of [(c) => c.pan(1, 0), (c) => c.zoomAt(0, 0, 1.1), (c) => c.centreOn(10, 10, c.k)]) {
      const moved = fitted();
      move(moved);
      const { k } = moved;
      moved.resize(1600, 1200);
      near(moved.k, k, `scale after ${move}`);
    }
  });

  test('nodes grow with the square root of the zoom, within bounds', () => {
    const camera = fitted();
    near(camera.nodeScale(), 1, 'at the fit');
    camera.zoomAt(0, 0, 4);
    near(camera.nodeScale(), 2, 'four times in');
    camera.zoomAt(0, 0, 1000);
    near(camera.nodeScale(), 5, 'far in');
    camera.zoomAt(0, 0, 1e-9);
    near(camera.nodeScale(), 0.6, 'far out');
  });
});
