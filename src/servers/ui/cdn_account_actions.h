#pragma once

// Shared actions about Cloudflare accounts for every screen that picks or adds one.

// "没有API密钥？去获取": opens the provider dashboard's API-token page in the browser, then shows
// "已在浏览器打开" in the success toast.
void openCdnApiTokenPage();
